// Makes the demo's character definition files under path_character: the player, the NPCs of the meadow
// (the elder, the boars, the sign, the bandits and the sacks they shove) and the piglet that the start
// level's script makes. Run from the game's root (the folder holding Data/); the output is the same on
// every run.
//   npcmaker
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "effects/floating_text.h"
#include "jas/globals.h"
#include "platform/file_handler.h"

namespace {

struct Attribute {
  const char* name;
  double base;
  double step;  // 0: not spendable in the skills window
  const char* help;
};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string Attributes(const std::vector<Attribute>& attributes) {
  std::string out;
  for (const Attribute& a : attributes) {
    out += "#attribute\n\"" + std::string(a.name) + "\";\n";
    out += "#base\n" + Number(a.base) + ";\n";
    if (a.step != 0) out += "#step\n" + Number(a.step) + ";\n";
    if (a.help != nullptr && *a.help != '\0') out += "#help\n\"" + std::string(a.help) + "\";\n";
  }
  return out;
}

// Everything the player's update, combat, painting and the skills window read.
const std::vector<Attribute> kPlayerAttributes = {
    {"health", 100, 10, "Health: how much harm you can take."},
    {"res", 1, 0, ""},
    {"regen", 0.5, 0.25, "Regeneration: health won back each second."},
    {"exp", 0, 0, ""},
    {"level", 1, 0, ""},
    {"skill", 0, 0, ""},
    {"speed", 30, 2, "Speed: how fast you walk."},
    {"rot_speed", 40, 0, ""},
    {"ccspeed", 2, 0.2, "Strike speed: punches each second."},
    {"ccrange", 1.5, 0, ""},
    {"ccdamage", 10, 2, "Strike: the harm one punch does."},
    {"ccdamagerange", 2, 0, ""},
    {"attract", 1, 0, ""},
    {"item range", 1.5, 0, ""},
    {"paint max", 500, 50, "Ink: how much you can paint at once."},
    {"paint rate", 0.5, 0, ""},
    {"paint refill level", 0.2, 0, ""},
    {"paint refill rate", 10, 2, "Ink refill: ink won back each second."},
    {"pull", 1, 0, ""},
    {"punch", 10, 1, "Punch: how far a punch throws."},
    {"money", 0, 0, ""},
};

// What the player's painted glyphs do: a circle raises fire round itself that burns the foes inside it; a
// line's ends spark and sting whoever stands there; a star's heart flashes, stinging and stunning the foes
// near it for a moment and a half; a spiral's inner end lets a wisp go and heals the player a little; a
// scribble raises dust. The blasts spare the player's own faction. Each also counts itself in an action
// variable.
std::string SpellHandlers() {
  auto burst = [](const char* particle, const std::string& x, const std::string& y) {
    return "particle_make(\"" + std::string(particle) + "\", " + x + ", " + y + ", add(get_land_height(" + x + ", " +
           y + "), 0.5));\n";
  };
  // explosion_make(x, y, radius, growth time, damage, quiet, stun time, spared faction): quiet, so that it
  // leaves neither crater nor scorch; the handler's particles show it.
  auto blast = [](const std::string& x, const std::string& y, const std::string& radius, double damage, double stun) {
    return "explosion_make(" + x + ", " + y + ", " + radius + ", 0.2, " + Number(damage) + ", 1, " + Number(stun) +
           ", \"player\");\n";
  };
  auto handler = [](const char* glyph, const std::string& body) {
    return std::string("#on_spell_") + glyph + "\n" + body + "avar(\"spell_" + glyph + "\", add(avar(\"spell_" +
           glyph + "\"), 1));\n";
  };
  return handler("circle", burst("fire_01", "*x", "*y") + burst("fire_01", "add(*x, *rad)", "*y") +
                               burst("fire_01", "sub(*x, *rad)", "*y") + burst("fire_01", "*x", "add(*y, *rad)") +
                               burst("fire_01", "*x", "sub(*y, *rad)") + blast("*x", "*y", "*rad", 20, 0)) +
         handler("line", burst("sparkle_01", "*x1", "*y1") + burst("sparkle_01", "*x2", "*y2") +
                             blast("*x1", "*y1", "1.2", 8, 0) + blast("*x2", "*y2", "1.2", 8, 0)) +
         handler("spiral", burst("whisp_01", "*x_in", "*y_in") + "char_heal(\"player\", 15);\n") +
         handler("star", burst("sparkle_01", "*x", "*y") + blast("*x", "*y", "2.5", 10, 1.5)) +
         handler("scribble", burst("dust_01", "*x", "*y"));
}

// What the player is told when it falls: a low chord and, in the middle of the screen for as long as the
// game goes on, that it has fallen and that Escape leads out of the game. A screen text stands at its
// top-left corner: each is centred by half the width it is drawn at.
std::string FallenNotice() {
  auto centred = [](const std::string& text, double size, double above, const char* colour, double fadeIn) {
    const double halfWidth = CFloatingTextManager::HalfWidth(text.size(), static_cast<float>(size));
    return "floating_text_make(\"" + text + "\", sub(div(get_window_width(), 2), " + Number(halfWidth) +
           "), sub(div(get_window_height(), 2), " + Number(above) + "), 0, 0, 0, 0, " + Number(size) + ", " + colour +
           ", 100000, " + Number(fadeIn) + ", 0, 0);\n";
  };
  return "#on_death\n"
         "sound_play(\"fallen.wav\");\n" +
         centred("You have fallen.", 40, 70, "colorRGB(1, 0.35, 0.3)", 1) +
         centred("Press Escape to go back.", 28, 10, "colorRGB(1, 1, 1)", 2.5);
}

// A wooden sign by the camp: it stands still and, examined, tells the player about the meadow and the
// painted glyphs.
std::string Sign() {
  return "// The sign by the camp.\n"
         "#general\n"
         "*name = \"sign\";\n"
         "*faction = \"neutral\";\n"
         "*rad = 0.5;\n"
         "*mass = 50;\n"
         "*model = \"sign_01\";\n"
         "*model_rot = 0;\n" +
         Attributes({{"health", 500, 0, ""}, {"res", 5, 0, ""}, {"speed", 0, 0, ""}, {"rot_speed", 0, 0, ""}, {"attract", 0, 0, ""}}) +
         "#interaction\n"
         "#action\n"
         "avar(\"sign_read\", add(avar(\"sign_read\"), 1));\n"
         "#event\n"
         "##begin\n"
         "#prompt \"sign\";\n"
         "#text \"<b>Sign:</b> North, the hills; east, the lake. Paint a circle with your ink to raise fire.\";\n"
         "#response\n"
         "#text \"Read on.\";\n"
         "##end\n";
}

// The demo's models are built facing -y, the way heading 0 faces, so each file turns its model by 0
// rather than by the default half turn.
std::string Player() {
  return "// The player's character.\n"
         "#general\n"
         "*name = \"player\";\n"
         "*faction = \"player\";\n"
         // Its hand strikes at the meadow's foes (wild beasts and bandits) within its reach.
         "*enemy_faction = \"foes\";\n"
         "*rad = 0.6;\n"
         // Sturdy enough that no blow of the meadow's foes (a boar's strike, a charging roller, a shoved sack)
         // moves it more than two units; it walks as fast as a lighter one (walking force grows with the mass).
         "*mass = 10;\n"
         "*elasticity = 0.2;\n"
         "*friction = 8;\n"
         "*model = \"hero_01\";\n"
         "*model_rot = 0;\n"
         "*grasper_model = \"hand_01\";\n"
         "*tex = \"models/hero_01.tga\";\n"
         "*dam_part_vec = {\"bleed_01\"};\n"
         "*leak_decal_vec = {\"decals/leak_01.tga\"};\n"
         "*level_sound = \"level_up.wav\";\n"
         "*level_part = \"sparkle_01\";\n" +
         Attributes(kPlayerAttributes) + SpellHandlers() + FallenNotice() +
         // Last: the terms after a control are read as its own script's block.
         "#control\n"
         "\"human\";\n";
}

// The village elder: talks to the player when examined, and remembers being hurt.
std::string Elder() {
  return "// The village elder by the spring.\n"
         "#general\n"
         "*name = \"elder\";\n"
         "*faction = \"villagers\";\n"
         "*rad = 0.6;\n"
         "*mass = 3;\n"
         "*model = \"hero_01\";\n"
         "*model_rot = 0;\n"
         "*model_scale = 1.1;\n"
         "*model_col = colorRGB(0.55, 0.7, 0.95);\n"
         "*tex = \"models/hero_01.tga\";\n" +
         Attributes({{"health", 60, 0, ""},
                     {"res", 2, 0, ""},
                     {"regen", 1, 0, ""},
                     {"speed", 15, 0, ""},
                     {"rot_speed", 20, 0, ""},
                     {"exp", 0, 0, ""},
                     {"level", 3, 0, ""},
                     {"attract", 1, 0, ""}}) +
         "#on_damage\n"
         "avar(\"elder_hurt\", add(avar(\"elder_hurt\"), 1));\n"
         "#interaction\n"
         "#action\n"
         "avar(\"elder_met\", 1);\n"
         "#event\n"
         "##begin\n"
         "#prompt \"hello\";\n"
         "#text if(eq(avar(\"elder_hurt\"), 0),\n"
         "         \"<b>Elder:</b> Welcome to the meadow, traveller. Mind the wisps by the spring.\",\n"
         "         \"<b>Elder:</b> You again. My arm still aches.\");\n"
         "#response\n"
         "#text \"Thank you.\";\n"
         "##end\n";
}

// A boar of the woods: heavy, flattened when it dies, gives experience. It butts the player with its horns,
// which reach past its long body: its close-combat range is measured from its middle. A blow pushes the
// one it hits by 7.5 x its damage: at about 3 the player (mass 10) is shoved some two units a second,
// short of the speed at which a landing bounces, and the boar strikes a little slower than once a second.
std::string Boar() {
  return "// A boar of the woods.\n"
         "#general\n"
         "*name = \"boar\";\n"
         "*faction = \"wildlife\";\n"
         "*enemy_faction = \"player\";\n"
         "*rad = 0.9;\n"
         "*mass = 6;\n"
         "*elasticity = 0.4;\n"
         "*hardness = 5;\n"
         "*model = \"50_01\";\n"
         "*model_rot = 0;\n"
         "*tex = \"models/50_01.tga\";\n"
         "*dam_part_vec = {\"bleed_01\", \"rock_dust_01\"};\n"
         "*leak_decal_vec = {\"decals/leak_01.tga\"};\n"
         "*cc_sound_vec = {\"strike_01.wav\", \"strike_02.wav\"};\n"
         "*smoosh = 1;\n" +
         Attributes({{"health", 40, 0, ""},
                     {"res", 1, 0, ""},
                     {"regen", 0, 0, ""},
                     {"speed", 20, 0, ""},
                     {"rot_speed", 30, 0, ""},
                     {"exp", 25, 0, ""},
                     {"level", 2, 0, ""},
                     {"ccspeed", 0.8, 0, ""},
                     {"ccrange", 3, 0, ""},
                     {"ccdamage", 3, 0, ""},
                     {"ccdamagerange", 1, 0, ""},
                     {"attract", 1, 0, ""}}) +
         "#on_damage\n"
         "avar(\"boar_hits\", add(avar(\"boar_hits\"), 1));\n"
         "#interaction\n"
         "#action\n"
         "avar(\"boar_seen\", 1);\n";
}

// A piglet: a small boar that the start level's script brings to the camp, tints, bites and takes away.
std::string Piglet() {
  return "// A piglet of the woods, made by the level's script.\n"
         "#general\n"
         "*name = \"piglet\";\n"
         "*faction = \"wildlife\";\n"
         "*rad = 0.55;\n"
         "*mass = 2;\n"
         "*elasticity = 0.4;\n"
         "*model = \"50_01\";\n"
         "*model_scale = 0.6;\n"
         "*model_rot = 0;\n"
         // Tinted by the script: the pale hide takes the tint's colour.
         "*tex = \"models/50_01_pale.tga\";\n"
         "*dam_part_vec = {\"bleed_01\"};\n"
         "*leak_decal_vec = {\"decals/leak_01.tga\"};\n"
         "*smoosh = 1;\n" +
         Attributes({{"health", 20, 0, ""},
                     {"res", 1, 0, ""},
                     {"regen", 0, 0, ""},
                     {"speed", 20, 0, ""},
                     {"exp", 10, 0, ""},
                     {"level", 1, 0, ""},
                     {"attract", 1, 0, ""}}) +
         "#on_damage\n"
         "avar(\"piglet_hits\", add(avar(\"piglet_hits\"), 1));\n";
}

// The texture a model is drawn with under a tint of its own: the tint multiplies it, and the beast's dark
// red hide would show any tint as black, so the beast takes its pale hide.
std::string TintedTexture(const std::string& model) { return model == "50_01" ? model + "_pale" : model; }

// The bandits who raid the meadow, each driven by one of the fighting controls and hostile to the player's
// faction. Each has a colour of its own; those who walk share the hero's body or the beast's.
std::string Bandit(const char* name, const char* comment, const char* colour, const char* model, double speed,
                   double rotSpeed, const std::string& extra, const std::string& control, double mass = 3) {
  return std::string("// ") + comment + "\n" +
         "#general\n"
         "*name = \"" + name + "\";\n"
         "*faction = \"bandits\";\n"
         "*rad = 0.6;\n"
         "*mass = " + Number(mass) + ";\n"
         "*friction = 8;\n"
         "*model = \"" + model + "\";\n"
         "*model_rot = 0;\n"
         "*model_col = colorRGB(" + colour + ");\n"
         "*tex = \"models/" + TintedTexture(model) + ".tga\";\n"
         "*dam_part_vec = {\"bleed_01\"};\n" +
         extra +
         Attributes({{"health", 50, 0, ""},
                     {"res", 1, 0, ""},
                     {"regen", 0.5, 0, ""},
                     {"speed", speed, 0, ""},
                     {"rot_speed", rotSpeed, 0, ""},
                     {"exp", 20, 0, ""},
                     {"level", 2, 0, ""},
                     {"attract", 1, 0, ""}}) +
         control;
}

// The bandits lie in wait (the level maker gives each a "wait for faction" control); when the player comes
// near, each takes up its fighting control with the parameters of its script in path_script: the raider
// keeps 6 to 9 units from the player and shoots ("raider.gus"), the roller circles and charges as a ball
// ("roller.gus"), the pusher shoves the sacks lying about at the player ("pusher.gus") and the turret
// turns and fires ("turret.gus").
std::string Raider() {
  return Bandit("raider", "A bandit who keeps its distance and shoots.", "0.9, 0.45, 0.35", "hero_01", 45, 30, "", "");
}

std::string Roller() {
  return Bandit("roller", "A bandit who charges as a rolling ball.", "0.45, 0.8, 0.35", "50_01", 40, 30,
                "*roll = 1;\n*hardness = 5;\n", "");
}

std::string Pusher() {
  return Bandit("pusher", "A bandit who shoves loose things at the player.", "0.85, 0.75, 0.3", "hero_01", 40, 30, "", "");
}

// A gun emplacement stands where it was placed: it is as heavy as the solid regions' walls, so that neither
// a character walking into it nor a blow, a shove or a push circle moves it (each moves a body by its
// share of the mass); it only turns.
std::string Turret() {
  return Bandit("turret", "A bandit post that turns and fires.", "0.55, 0.55, 0.6", "turret_01", 0, 15, "", "", 1e11);
}

// A sack of grain lying in the grass: a loose body for the pusher, with no will of its own. The pusher's
// shove sends it at over twenty units a second; being soft, it then hits the one it meets for a few
// points of harm rather than a quarter of its health.
std::string Sack() {
  return "// A sack of grain, lying about.\n"
         "#general\n"
         "*name = \"sack\";\n"
         "*faction = \"neutral\";\n"
         "*rad = 0.5;\n"
         "*mass = 3.5;\n"
         "*hardness = 1;\n"
         "*elasticity = 0.3;\n"
         "*friction = 6;\n"
         "*model = \"sack_01\";\n"
         "*model_rot = 0;\n"
         "*tex = \"models/sack_01.tga\";\n" +
         Attributes({{"health", 500, 0, ""}, {"res", 1, 0, ""}, {"speed", 0, 0, ""}, {"rot_speed", 0, 0, ""},
                     {"attract", 1, 0, ""}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: npcmaker (run from the folder that holds Data/)\n");
    return 2;
  }
  PendingGlobalVarsReady = true;
  if (!JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas")) {
    std::fprintf(stderr, "npcmaker: no Data/global_vars/vell_globals.jas here\n");
    return 1;
  }
  const std::string* folder = JasGlobalStore.GetString("path_character");
  if (folder == nullptr) {
    std::fprintf(stderr, "npcmaker: the setting path_character is missing\n");
    return 1;
  }
  CFileHandler::CreateDirectory(*folder, false);
  const std::pair<const char*, std::string> files[] = {{"player", Player()}, {"elder", Elder()}, {"boar", Boar()}, {"piglet", Piglet()}, {"sign", Sign()},
                                                       {"raider", Raider()}, {"roller", Roller()}, {"pusher", Pusher()},
                                                       {"turret", Turret()}, {"sack", Sack()}};
  for (const auto& [name, text] : files) {
    const std::string path = *folder + name + ".npc";
    if (!CFileHandler::SaveFile(path, text)) {
      std::fprintf(stderr, "npcmaker: could not save %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
