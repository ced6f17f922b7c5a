// Runs every script fixture of tests/characters/scripts/ against a real world. A fixture holds cases; a
// case begins with "//// title", sets up its world with directive lines, runs its script and checks it:
//   // char NAME X Y Z [custom C] [heading RADIANS] [damage D] [stat NAME VALUE]... [control] [on_damage TEXT]
//        a character (stats res 1 and health 100 unless given; "control" puts a scripted control on it;
//        the on_damage text runs to the end of the line)
//   // npc FILE NAME         Data/characters/FILE.npc whose general term sets that name
//   // item FILE NAME        Data/items/FILE.itm whose general term sets that name
//   // as CUSTOM             the script runs as the control script of that character (else as a level script)
//   // noworld               no world is current while it runs
//   // expect VAR: VALUE     after the run the bound variable VAR (a number, or a "string") holds VALUE
//   // box: TEXT             the boxes shown, in order (none when the case lists none)
//   // queue CUSTOM: K,TYPE,SOURCE,FLAG; ...   that character's control requests afterwards
//   // colour CUSTOM: R G B A SWITCH             its colour override afterwards
//   // count NAME: N         living characters of that name afterwards
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "characters/current_character.h"
#include "jas/bindings.h"
#include "runtime/builtin_registry.h"
#include "tests/characters/script_control.h"
#include "tests/world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

struct CharSpec {
  std::string name, custom;
  float x = 0, y = 0, z = 0, heading = 0, damage = 0;
  std::vector<std::pair<std::string, double>> stats;
  bool control = false;
  std::string onDamage;
};

struct Case {
  std::string title;
  int line = 0;
  std::vector<CharSpec> chars;
  std::vector<std::pair<std::string, std::string>> npcs, items;
  std::string as;
  bool noWorld = false;
  std::string script;
  std::vector<std::pair<std::string, std::string>> expects;  // var, value (quoted for strings)
  std::vector<std::string> boxes;
  std::vector<std::pair<std::string, std::string>> queues, colours, counts;
};

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "KEY: VALUE" after a directive word.
std::pair<std::string, std::string> KeyValue(const std::string& rest) {
  const auto colon = rest.find(':');
  return {Trim(rest.substr(0, colon)), Trim(rest.substr(colon + 1))};
}

CharSpec ParseChar(std::istringstream& in) {
  CharSpec c;
  in >> c.name >> c.x >> c.y >> c.z;
  c.custom = c.name;
  std::string word;
  while (in >> word) {
    if (word == "custom") in >> c.custom;
    else if (word == "heading") in >> c.heading;
    else if (word == "damage") in >> c.damage;
    else if (word == "control") c.control = true;
    else if (word == "stat") {
      std::pair<std::string, double> stat;
      in >> stat.first >> stat.second;
      c.stats.push_back(stat);
    } else if (word == "on_damage") {
      std::getline(in, c.onDamage);
      c.onDamage = Trim(c.onDamage);
    }
  }
  return c;
}

std::vector<Case> ReadFixture(const fs::path& path) {
  std::vector<Case> cases;
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("//// ", 0) == 0) {
      cases.emplace_back();
      cases.back().title = line.substr(5);
      cases.back().line = number;
      continue;
    }
    if (cases.empty()) continue;
    Case& c = cases.back();
    if (line.rfind("// ", 0) != 0) {
      c.script += line + "\n";
      continue;
    }
    std::istringstream words(line.substr(3));
    std::string word;
    words >> word;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (word == "char") {
      std::istringstream spec(rest);
      c.chars.push_back(ParseChar(spec));
    } else if (word == "npc" || word == "item") {
      std::istringstream spec(rest);
      std::pair<std::string, std::string> file;
      spec >> file.first >> file.second;
      (word == "npc" ? c.npcs : c.items).push_back(file);
    } else if (word == "as") {
      c.as = rest;
    } else if (word == "noworld") {
      c.noWorld = true;
    } else if (word == "expect") {
      c.expects.push_back(KeyValue(rest));
    } else if (word == "box:") {
      c.boxes.push_back(line.substr(line.find("box: ") + 5));
    } else if (word == "queue") {
      c.queues.push_back(KeyValue(rest));
    } else if (word == "colour") {
      c.colours.push_back(KeyValue(rest));
    } else if (word == "count") {
      c.counts.push_back(KeyValue(rest));
    }
  }
  return cases;
}

class BuiltinScriptsTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    chartest::RegisterTestScriptControl();
    SetGlobalString("path_character", "Data/characters/");
    SetGlobalString("path_item", "Data/items/");
    // The footsteps of an inert character's settling update.
    SetGlobalFloat("ch_step_interval", 0.5f);
    fs::create_directories(root_ / "Data/characters");
    fs::create_directories(root_ / "Data/items");
  }

  CCharacter* ByCustom(const std::string& custom) {
    for (int i = 0; i < world_->GetCharacterCount(); ++i)
      if (world_->GetCharacter(i)->customName == custom) return world_->GetCharacter(i);
    return nullptr;
  }

  std::string Queue(const CCharacter& c) {
    std::string text;
    for (const CControlRequest& r : c.requests)
      text += (text.empty() ? "" : "; ") + std::to_string(r.kind) + "," + r.name + "," + r.source + "," +
              std::to_string(r.flag ? 1 : 0);
    return text;
  }

  void RunCase(const Case& c) {
    world_->NewLevel("field", 16, 16);
    CActionWorld::Current = world_.get();
    for (const auto& [file, name] : c.npcs)
      Write("Data/characters/" + file + ".npc", "#general\n*name = \"" + name + "\";\n");
    for (const auto& [file, name] : c.items)
      Write("Data/items/" + file + ".itm", "#general\n*name = \"" + name + "\";\n");
    for (const CharSpec& spec : c.chars) {
      CCharacter* ch = world_->MakeCharacter(0);
      ch->name = spec.name;
      ch->customName = spec.custom;
      ch->SetPosition(spec.x, spec.y);
      ch->SetBaseHeight(spec.z);
      ch->Rotate(spec.heading);
      ch->damage = spec.damage;
      ch->stats.GetOrCreateQuietly("res").SetBase(1);
      ch->stats.GetOrCreateQuietly("health").SetBase(100);
      for (const auto& [stat, value] : spec.stats) ch->stats.GetOrCreateQuietly(stat).SetBase(value);
      ch->onDamageScript = spec.onDamage;
      if (spec.control) ch->MakeControl(CControlRequest(CControlRequest::kPush, "scripted", "", false));
      ch->trackedPosition[0] = spec.x;
      ch->trackedPosition[1] = spec.y;
    }
    msgbox::ClearRecorded();

    std::map<std::string, double> numbers;
    std::map<std::string, std::string> strings;
    CJasContext context;
    for (const auto& [var, value] : c.expects) {
      if (!value.empty() && value[0] == '"')
        BindJasString(context.Bindings(), var, &strings[var]);
      else
        BindJasDouble(context.Bindings(), var, &(numbers[var] = -12345));
    }
    CCharacter* runner = nullptr;
    chartest::CTestScriptControl control;
    if (!c.as.empty()) {
      runner = ByCustom(c.as);
      ASSERT_NE(runner, nullptr) << c.as;
      control.owner = runner;
      control.RegisterBuiltins(context);
    }
    if (c.noWorld) CActionWorld::Current = nullptr;
    context.Run(c.script);
    CActionWorld::Current = world_.get();
    EXPECT_EQ(CurrentCharacter, nullptr) << "the run leaves the built-ins' character as it found it";

    for (const auto& [var, value] : c.expects) {
      if (!value.empty() && value[0] == '"')
        EXPECT_EQ(strings[var], value.substr(1, value.size() - 2)) << var;
      else
        EXPECT_NEAR(numbers[var], std::stod(value), 1e-4) << var;
    }
    EXPECT_EQ(TakeBoxTexts(), c.boxes);
    for (const auto& [custom, queue] : c.queues) {
      const CCharacter* ch = ByCustom(custom);
      ASSERT_NE(ch, nullptr) << custom;
      EXPECT_EQ(Queue(*ch), queue) << custom;
    }
    for (const auto& [custom, colour] : c.colours) {
      const CCharacter* ch = ByCustom(custom);
      ASSERT_NE(ch, nullptr) << custom;
      std::ostringstream text;
      text << ch->overrideColorValue.r << " " << ch->overrideColorValue.g << " " << ch->overrideColorValue.b << " "
           << ch->overrideColorValue.a << " " << int(ch->overrideColor);
      EXPECT_EQ(text.str(), colour) << custom;
    }
    for (const auto& [name, count] : c.counts) {
      std::vector<CCharacter*> found;
      world_->FindCharacters(found, name);
      EXPECT_EQ(std::to_string(found.size()), count) << name;
    }
  }
};

TEST_F(BuiltinScriptsTest, Fixtures) {
  const fs::path dir = fs::path(MORVANE_SOURCE_DIR) / "tests/characters/scripts";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  int ran = 0;
  for (const fs::path& file : files) {
    for (const Case& c : ReadFixture(file)) {
      SCOPED_TRACE(file.filename().string() + ":" + std::to_string(c.line) + " " + c.title);
      RunCase(c);
      world_->NewLevel("empty", 4, 4);
      ++ran;
    }
  }
  EXPECT_GT(ran, 20);
}

}  // namespace

namespace {

// The game's registry holds the 22 char_* built-ins in their order, and every control's context the 14
// this_* ones.
TEST(CharacterBuiltinRegistry, HoldsBothFamiliesInTheirOrder) {
  std::vector<std::string> named;
  for (const ActionBuiltIn& entry : GetActionBuiltInList())
    if (entry.name.rfind("char_", 0) == 0) named.push_back(entry.name);
  EXPECT_EQ(named, (std::vector<std::string>{
                       "char_get_x", "char_get_y", "char_get_z", "char_get_c_name", "char_get_paint",
                       "char_set_paint", "char_get_attribute", "char_set_attribute", "char_set_vel",
                       "char_control_jump", "char_control_push", "char_control_pop", "char_activate",
                       "char_override_color", "char_item_make", "char_item_kill", "char_item_total",
                       "char_damage", "char_heal", "char_clone", "char_make", "char_kill"}));
  std::set<std::string> own;
  for (const auto& [name, variable] : CurrentCharacterBuiltinTable().Variables()) own.insert(name);
  EXPECT_EQ(own, (std::set<std::string>{"this_x", "this_y", "this_z", "this_c_name", "this_get_attribute",
                                        "this_set_attribute", "this_control_jump", "this_control_push",
                                        "this_control_pop", "this_override_color", "this_item_make",
                                        "this_sees_char", "this_damage", "this_kill"}));
}

}  // namespace
