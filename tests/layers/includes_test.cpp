// The layout's rule over every include of the source tree: the engine's folders stand one above the other,
// the game's folders share a floor above them, the screens the next, the program's top the last; a file
// includes only its own folder, folders of its own floor where that floor holds several, and floors below.
// The model compiler is a program of its own beside the engine: it includes the floors up to its own and
// nothing includes it. The floors come from the build (cmake/Morvane.cmake), which links by the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layout {
  std::map<std::string, int> floors;  // folder -> floor, from the bottom
  std::set<std::string> apart;        // programs of their own: they include their floor and below, nobody includes them
};

// "platform=0,jas=1,..." and "model_compiler" as the build writes them.
Layout ReadLayout(const std::string& floors, const std::string& apart) {
  Layout layout;
  std::istringstream in(floors);
  std::string entry;
  while (std::getline(in, entry, ',')) {
    const std::size_t at = entry.find('=');
    if (at != std::string::npos) layout.floors[entry.substr(0, at)] = std::stoi(entry.substr(at + 1));
  }
  std::istringstream names(apart);
  while (std::getline(names, entry, ','))
    if (!entry.empty()) layout.apart.insert(entry);
  return layout;
}

const Layout& TheLayout() {
  static const Layout layout = ReadLayout(MORVANE_LAYOUT_FLOORS, MORVANE_LAYOUT_APART);
  return layout;
}

bool FloorIsShared(const Layout& layout, int floor) {
  int folders = 0;
  for (const auto& [folder, f] : layout.floors)
    if (f == floor && !layout.apart.count(folder)) ++folders;
  return folders > 1;
}

// Empty when `from` (a file's path from the root) may include `target` (as written between the quotes);
// otherwise why not.
std::string Breach(const Layout& layout, const std::string& from, const std::string& target) {
  if (target.find("..") != std::string::npos) return "climbs out of the folder";
  const std::string fromFolder = from.substr(0, from.find('/'));
  const std::size_t slash = target.find('/');
  // A bare name is a neighbour of the including file, which the caller has checked exists.
  if (slash == std::string::npos) return {};
  const std::string toFolder = target.substr(0, slash);
  if (toFolder == fromFolder) return {};
  const auto to = layout.floors.find(toFolder);
  if (to == layout.floors.end()) return "includes from " + toFolder + "/, which is outside the layout";
  const int fromFloor = layout.floors.at(fromFolder);
  if (layout.apart.count(toFolder)) return toFolder + "/ is a program of its own";
  if (layout.apart.count(fromFolder))
    return to->second <= fromFloor ? std::string() : toFolder + "/ stands above what " + fromFolder + "/ is built from";
  if (to->second < fromFloor) return {};
  if (to->second == fromFloor && FloorIsShared(layout, fromFloor)) return {};
  return toFolder + "/ stands " + (to->second == fromFloor ? "beside" : "above") + " " + fromFolder + "/";
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

// Every include of every source file under the layout's folders of `root` that breaks the rule, as
// "<file>:<line>: #include \"<target>\": <why>".
std::vector<std::string> Breaches(const Layout& layout, const fs::path& root, int* filesRead) {
  static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::vector<std::string> found;
  int files = 0;
  for (const auto& [folder, floor] : layout.floors) {
    if (!fs::is_directory(root / folder)) continue;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder))
      if (entry.is_regular_file() && IsSource(entry.path())) sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
      ++files;
      const std::string from = fs::relative(source, root).generic_string();
      std::ifstream in(source);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string target = match[1];
        const bool quoted = line.find('"') < line.find('<');
        const std::string head = target.substr(0, target.find('/'));
        // System headers in angle brackets are not the layout's; a project path in them would be.
        if (!quoted && (target.find('/') == std::string::npos || !layout.floors.count(head))) continue;
        std::string why = Breach(layout, from, target);
        if (why.empty() && target.find('/') == std::string::npos && !fs::exists(source.parent_path() / target))
          why = "names no file beside it";
        if (!why.empty())
          found.push_back(from + ":" + std::to_string(number) + ": #include \"" + target + "\": " + why);
      }
    }
  }
  if (filesRead) *filesRead = files;
  return found;
}

TEST(Layers, EveryIncludeOfTheSourceTreeKeepsToTheLayout) {
  int files = 0;
  const std::vector<std::string> found = Breaches(TheLayout(), MORVANE_SOURCE_DIR, &files);
  for (const std::string& breach : found) ADD_FAILURE() << breach;
  // The walk found the tree (a wrong path would pass with nothing read).
  EXPECT_GT(files, 500);
}

TEST(Layers, TheRuleOverOneInclude) {
  struct Case {
    const char* from;
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"platform/texture.h", "platform/cursor_list.h", true},
      {"platform/sys/events.cpp", "platform/keyboard.h", true},
      {"platform/texture.h", "gui/element.h", false},
      {"jas/run.cpp", "platform/paths.h", true},
      {"platform/paths.cpp", "jas/globals.h", false},
      {"gui/container.h", "collision/quadtree.h", false},
      {"render/particles/particle.cpp", "runtime/context.h", false},
      {"runtime/context.cpp", "render/random.h", true},
      {"world/action_world.h", "effects/decal.h", true},
      {"effects/decal.cpp", "world/action_world.h", true},
      {"world/action_world.h", "frontend/hud_status_panel.h", false},
      {"objects/item.cpp", "shell/game_window.h", false},
      {"frontend/main_menu_mode.cpp", "editor/level_editor.h", true},
      {"editor/level_editor_mode.cpp", "frontend/playing_game_mode.h", true},
      {"editor/level_editor.h", "shell/main_module.h", false},
      {"shell/frame_loop.cpp", "editor/level_editor.h", true},
      {"model_compiler/main.cpp", "render/model_records.h", true},
      {"model_compiler/main.cpp", "runtime/context.h", false},
      {"render/model_records.cpp", "model_compiler/compiler.h", false},
      {"shell/main.cpp", "model_compiler/compiler.h", false},
      {"world/level.cpp", "tests/support/read_file.h", false},
      {"world/level.cpp", "../shell/main_module.h", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Breach(TheLayout(), c.from, c.target).empty(), c.allowed) << c.from << " -> " << c.target;
}

// A scratch tree with one include from above, one from beside and one that is fine: each breach is named
// with its file, line and include.
TEST(Layers, ABreachIsNamedWithItsFileAndInclude) {
  const fs::path root = fs::path(::testing::TempDir()) / "morvane_layers_scratch";
  fs::remove_all(root);
  fs::create_directories(root / "gui");
  fs::create_directories(root / "world");
  std::ofstream(root / "gui" / "button.h") << "#pragma once\n#include <vector>\n#include \"platform/keyboard.h\"\n"
                                              "#include \"world/action_world.h\"\n";
  std::ofstream(root / "world" / "level.cpp") << "#include \"world/level.h\"\n  #  include \"shell/main_module.h\"\n"
                                                 "#include \"missing.h\"\n";
  int files = 0;
  const std::vector<std::string> found = Breaches(TheLayout(), root, &files);
  EXPECT_EQ(files, 2);
  EXPECT_EQ(found, (std::vector<std::string>{
                       "gui/button.h:4: #include \"world/action_world.h\": world/ stands above gui/",
                       "world/level.cpp:2: #include \"shell/main_module.h\": shell/ stands above world/",
                       "world/level.cpp:3: #include \"missing.h\": names no file beside it",
                   }));
  fs::remove_all(root);
}

}  // namespace
