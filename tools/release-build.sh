# Sourced by test.sh and play.sh: the one release build folder they share, so that play.sh starts the
# game that the tests built (or builds only the game there), and neither script configures it differently.
release_dir=build/release
configure_release() {
  cmake -S . -B "$release_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=ON -DMORVANE_BENCH=ON "$@"
}
