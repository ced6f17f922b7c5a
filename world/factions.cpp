/*
 * Runs a script whose add_faction calls fill one table from name to mask, which the lookups and
 * the faction records then read. The table is shared by the whole program, so a new run replaces
 * the factions of the last one. Records hold copies of masks and do not follow such a change.
 */
#include "world/factions.h"

#include "jas/errors.h"
#include "jas/framework.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "runtime/context.h"

#include <map>

namespace {

std::map<std::string, std::int32_t>& Table() {
  static std::map<std::string, std::int32_t> table;
  return table;
}

// add_faction(name, member, ...): declares name with a new bit ORed with the members' masks.
int AddFaction(CJasCall& call) {
  const std::vector<CJasValue>& args = call.args;
  if (args.empty()) {
    ReportJasError("JAS add_faction: Requires At Least 1 Arg.");
    return -1;
  }
  // Checks the type of every argument before any is read as a string.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i].GetType() & 0xFFFF) != kJasString) {
      ReportJasError("JAS add_faction: Arg " + std::to_string(i) + " Not String.");
      return -1;
    }
  }
  auto& table = Table();
  const std::string& name = args[0].GetString();
  if (table.count(name)) {
    ReportJasError("JAS add_faction: Faction \"" + name + "\" Already Declared.");
    return -1;
  }
  // The table's size before insertion picks the bit: the first faction gets 1, the second 2, the
  // third 4. If the third lists the second as a member, its mask becomes 4 | 2 = 6.
  std::uint32_t mask = 1u << (table.size() % 32);
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Members must be declared by earlier calls. The entry is written only after the loop, so a
    // failure here leaves the table as it was.
    auto member = table.find(args[i].GetString());
    if (member == table.end()) {
      ReportJasError("JAS add_faction: Use Of Undeclared Faction: " + args[i].GetString() + ".");
      return -1;
    }
    mask |= static_cast<std::uint32_t>(member->second);
  }
  table[name] = static_cast<std::int32_t>(mask);
  return 1;
}

// Runs a faction script in a fresh context that knows add_faction besides every registered built-in; the
// table starts empty.
bool RunFactions(std::istream& in, const std::string& name) {
  Table().clear();
  CJasContext context;
  context.SetName(name);
  context.AddFunction(AddFaction, "add_faction");
  return context.Run(in);
}

}  // namespace

bool LoadFactions(const std::string& path) {
  CInputFile in(ResolvePath(path));
  if (!in) {
    // Reported as the script runner reports any file it cannot open; the table stays as it was.
    ReportJasError("Could Not Open " + path + ".");
    return false;
  }
  return RunFactions(in, path);
}

bool RunFactionScript(std::istream& in) { return RunFactions(in, ""); }

std::int32_t GetFactionMask(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? 0 : it->second;
}

std::string GetFactionName(std::int32_t mask) {
  for (const auto& [name, m] : Table()) {
    if (m == mask) return name;
  }
  return "";
}

void ClearFactions() { Table().clear(); }

int FactionCount() { return static_cast<int>(Table().size()); }

CInterfaceCasterList<CFaction>& CFaction::GetCasters() {
  static CInterfaceCasterList<CFaction> casters;
  return casters;
}

bool CFaction::Includes(const std::int32_t& other) const {
  // Compares with all of `other`, because a faction with members has several bits: mask 6 includes
  // 2, but mask 2 does not include 6.
  return other != 0 && (mask & other) == other;
}

bool CFaction::SetByName(const std::string& name) {
  const std::int32_t found = GetFactionMask(name);
  // Zero can stand for an undeclared name because a declared mask has at least its own bit.
  if (found == 0) return false;
  mask = found;
  return true;
}
