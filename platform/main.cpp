// Placeholder entry point until the game's frame loop lands: it links every engine library.
int main() { return 0; }
