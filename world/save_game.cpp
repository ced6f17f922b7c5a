// Save games: a folder holding lump.sav (the level the game continues in, the time of day, the player, the
// screen indicators, the script runtime's state, one flag, the particles and floating texts, the
// conversation waiting, if any, and the player's hand) and a level file for every level saved into it.
// A save changes the folder at one instant (its other level files carried over): whenever the program
// dies, the folder holds the previous save or the new one, whole; nothing is written unless the save can be
// made complete.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "characters/character.h"
#include "platform/binary_stream.h"
#include "platform/file_handler.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/sys/events.h"
#include "render/particles/particle.h"
#include "runtime/action_scripts.h"
#include "world/action_world.h"
#include "world/read_stop.h"
#include "world/save_folder.h"

namespace {

constexpr const char* kLumpFile = "lump.sav";

}  // namespace

bool HoldsSavedGame(const std::string& folder) {
  std::string path = NormalizeSlashes(folder);
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(ResolvePath(path + "/" + kLumpFile), error);
}

void CActionWorld::WriteParticles(std::ostream& out) {
  std::vector<const CParticle*> kept;
  for (int i = 0; i < particles_.ParticleCount(); ++i)
    if (const CParticle* particle = particles_.GetParticle(i); particle->GetDesc() != nullptr) kept.push_back(particle);
  WriteLeS32(out, static_cast<std::int32_t>(kept.size()));
  for (const CParticle* particle : kept) {
    WriteCString(out, particle->GetDesc()->GetName());
    particle->SaveState(out);
  }
}

bool CActionWorld::ReadParticles(std::istream& in) {
  std::int32_t count = 0;
  if (!ReadLeCount(in, count, 1 + CParticle::kStateBytes)) return false;
  // A kind that does not load (its file gone since the save) is reported once; its particles are left out.
  std::set<std::string> missing;
  std::string kind;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!ReadCString(in, kind)) return false;
    CParticle* particle = missing.contains(kind) ? nullptr : MakeParticles(kind).GetParticle();
    if (particle == nullptr) {
      missing.insert(kind);
      constexpr auto kSkipped = static_cast<std::streamsize>(CParticle::kStateBytes);
      if (!in.ignore(kSkipped) || in.gcount() != kSkipped) return false;
    } else if (!particle->LoadState(in)) {
      delete particle;
      return false;
    }
  }
  return true;
}

bool CActionWorld::SaveGame(const std::string& folder, const std::string& nextLevel) {
  if (!playing) return false;
  CCharacter* player = FindCharacter("player");
  if (player == nullptr) return false;
  if (!nextLevel.empty() && !IsBareFileName(nextLevel)) return false;

  std::ostringstream lump;
  WriteCString(lump, nextLevel.empty() ? levelName : nextLevel);
  WriteLeFloat(lump, clock_.time);
  if (!lump || !player->Save(lump)) return false;
  if (!indicators_.Save(lump) || !ActionScripts::Save(lump)) return false;
  lump.put(nextLevel.empty() ? 0 : 1);
  // The particles and the floating texts, so that a game loaded shows at once the fires, glows and
  // labels its scripts had made (a conversation holds the scripts still: without them the loaded game would
  // show none until it ends). A game saved on its way into another level has none there yet.
  if (nextLevel.empty()) {
    WriteParticles(lump);
    floatingTexts_.Save(lump);
  } else {
    WriteLeS32(lump, 0);
    WriteLeS32(lump, 0);
  }
  // The conversation waiting for its answer, if one is: the loaded game is held by it from its first
  // frame, as the saved one was, instead of taking a step of the world (and its conversation anew) first.
  // 2: the conversation with where its definitions stand in their file, so that a mistake met after the
  // load is named by the file's line (1: a save made before that was kept).
  const bool waiting = nextLevel.empty() && IsEventOpen() && !conversation_.Event().IsEnded();
  lump.put(waiting ? 2 : 0);
  if (waiting && (!conversation_.Event().Save(lump) || !conversation_.Event().SaveOrigin(lump))) return false;
  // The player's hand, which a conversation holds where it was as well; a game saved on its way into another
  // level shows it where the player aims there, from its first update.
  if (nextLevel.empty() && !player->model.SaveHand(lump)) return false;
  if (!lump) return false;

  std::string level;
  if (!BuildLevelFile(level)) return false;
  return CFileHandler::SaveFolderFiles(folder, {{kLumpFile, std::move(lump).str()}, {levelName + ".lvl", level}});
}

bool CActionWorld::LoadGame(const std::string& folder) {
  // A save that a death cut between its two renames (where folders cannot be exchanged) is finished first.
  CFileHandler::FinishFolderSwitch(folder);
  const std::string path = folder + kLumpFile;
  CInputFile in(ResolvePath(path));
  if (!in.IsOpen()) return false;
  std::string stop;
  if (ReadGame(in, folder, stop)) return true;
  // The caller's box says which game failed; the terminal says where, once. A read given up for the
  // game's quit is no fault of the file.
  if (!stop.empty() && !QuitAsked())
    std::fprintf(stderr, "Saved game %s: reading stopped at %s.\n", ReadableText(path).c_str(), stop.c_str());
  return false;
}

bool CActionWorld::ReadGame(std::istream& in, const std::string& folder, std::string& stop) {
  ReadStop trace(in, &stop);
  std::string name;
  trace.Begin("the level's name");
  if (!ReadCString(in, name)) return trace.Fail("the file ends");
  // The level's own read says on the terminal where it stopped.
  if (!LoadLevel(name, folder)) return trace.Fail("the level " + ReadableText(name) + " could not be read");

  float minutes = 0;
  trace.Begin("the time of day");
  if (!ReadLeFloat(in, minutes)) return trace.Fail("the file ends");
  clock_.SetTime(minutes);
  ApplyTimeOfDay(minutes);

  CCharacter* player = MakeCharacter(0);
  trace.Begin("the player");
  if (!player->Load(in)) {
    DeleteObject(player);
    return trace.Fail();
  }
  // Every object shown as it stands, the player too, before the first update: a conversation carried in the
  // save holds the world from the first frame, and a marker over a character stands on its measured height.
  ShowObjectsAsTheyStand();
  trace.Begin("the screen indicators");
  if (!indicators_.Load(in)) return trace.Fail();
  indicators_.ShowMarkersNow();
  trace.Begin("the scripts' state");
  if (!ActionScripts::Load(in)) return trace.Fail();
  trace.Begin("the level script's flag");
  const int flag = in.get();
  if (flag == std::char_traits<char>::eof()) return trace.Fail("the file ends");
  if (flag != 0 && !levelScriptName.empty()) ActionScripts::QueueLoad(levelScriptName);
  // A save made before particles and conversations were kept ends here.
  if (in.peek() == std::char_traits<char>::eof()) return true;
  trace.Begin("the particles");
  if (!ReadParticles(in)) return trace.Fail();
  trace.Begin("the floating texts");
  if (!floatingTexts_.Load(in)) return trace.Fail();
  trace.Begin("the conversation's flag");
  const int waiting = in.get();
  if (waiting != 0 && waiting != 1 && waiting != 2) return trace.Unexpected(waiting, "0, 1 or 2");
  CVellEvent event;
  if (waiting != 0) {
    trace.Begin("the conversation");
    if (!event.Load(in)) return trace.Fail();
  }
  if (waiting == 2) {
    trace.Begin("the conversation's place in its file");
    if (!event.LoadOrigin(in)) return trace.Fail();
  }
  // A save made before the hand was kept ends here, as does one made on the way into another level.
  if (flag == 0 && in.peek() != std::char_traits<char>::eof()) {
    trace.Begin("the player's hand");
    if (!player->model.LoadHand(in, this)) return trace.Fail();
  }
  if (waiting != 0 && !event.IsEnded()) OpenEvent(event);
  return true;
}
