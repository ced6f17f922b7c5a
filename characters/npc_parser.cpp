// Reading a character's definition file into the character.
#include "characters/npc_parser.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "characters/character.h"
#include "jas/bindings.h"
#include "jas/globals.h"
#include "jas/served_value.h"
#include "objects/body_values.h"
#include "platform/ascii.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "render/model/model_desc.h"
#include "render/scene.h"
#include "runtime/context.h"

namespace {

// Turns the text of a character's definition file into the state of a CCharacter. LoadNpc builds
// the path and hands it to CNpcParser, whose ParseTerm gets one term at a time and either stores
// script text for later or evaluates the body at once; a general block goes on to ReadGeneral,
// which runs it with GeneralKeys bound to its variables. Terms depend on their order, because the
// current block, the script mode and the reader's marker and separator carry over from one to the
// next. NpcBodyRadius reads the same files without a character, so CNpcRadiusReader must frame
// scripts and serve the radius exactly as the full parser does.
const std::string kScriptMarker = "\n##";
// The body's radius of a general block that names none.
constexpr float kGeneralRadius = 1.0f;

constexpr std::string_view kOwner = "a character's";
// Each hit throws a burst of particles and a ground mark for every bleed_rate of its damage: at 0 every hit
// threw a thousand of each.
constexpr CServedRange kBleedRate{0.1, 1e6, "a burst of blood stands for", 5, "damage"};

std::string GeneralCaption(const std::string& path) { return "DED Parsing Error In " + path; }

// The values a general block sets, each under its key. Those not given here the reader seeds from the
// character's members; the rest start from these defaults in every block.
struct GeneralKeys {
  // The two factions are not seeded from the character, so a later general block that leaves them
  // out sets them back to empty.
  std::string name, faction, enemyFaction;
  // The defaults of rad, mass, drag and friction match the fallbacks handed to ServeBodyValue;
  // change them together.
  float rad = kGeneralRadius, mass = 1.0f, elasticity = 1.0f, drag = 1.0f, friction = 8.0f;
  float hardness = 0.0f, colDamIgnore = 0.0f, colDamCap = 0.0f;
  std::uint32_t roll = 0;
  std::string model;
  float modelRot = 0.0f, modelScale = 1.0f;
  // 0 means that no colour was given.
  std::int32_t modelCol = 0;
  std::string tex, grasperModel;
  float bleedRate = 0.0f;
  std::vector<std::string> damageParticles, leakDecals;
  std::int32_t smoosh = 0;
  std::vector<std::string> ccSounds;
  std::string levelSound, levelParticle;

  // Runs the block with every key bound (a block may set any of them, and a key the run does not know is
  // an error of the script); false when the run fails.
  bool Run(std::istream& in, const std::string& scriptName, CJasTextPlace place) {
    // The bindings point straight into this struct, so the script's assignments land in its fields
    // and it must stay in place during the run. A run that fails part way can leave some fields
    // changed, so callers drop the keys then.
    CJasContext context;
    context.SetName(scriptName, place);
    CJasBindings& b = context.Bindings();
    BindJasString(b, "name", &name);
    BindJasString(b, "faction", &faction);
    BindJasString(b, "enemy_faction", &enemyFaction);
    BindJasFloat(b, "rad", &rad);
    BindJasFloat(b, "mass", &mass);
    BindJasFloat(b, "elasticity", &elasticity);
    BindJasFloat(b, "drag", &drag);
    BindJasFloat(b, "friction", &friction);
    BindJasFloat(b, "hardness", &hardness);
    BindJasFloat(b, "col_dam_ignore", &colDamIgnore);
    BindJasFloat(b, "col_dam_cap", &colDamCap);
    BindJasUnsignedInt(b, "roll", &roll);
    BindJasString(b, "model", &model);
    BindJasFloat(b, "model_rot", &modelRot);
    BindJasFloat(b, "model_scale", &modelScale);
    BindJasLong(b, "model_col", &modelCol);
    BindJasString(b, "tex", &tex);
    BindJasString(b, "grasper_model", &grasperModel);
    BindJasFloat(b, "bleed_rate", &bleedRate);
    BindJasStringVector(b, "dam_part_vec", &damageParticles);
    BindJasStringVector(b, "leak_decal_vec", &leakDecals);
    BindJasLong(b, "smoosh", &smoosh);
    BindJasStringVector(b, "cc_sound_vec", &ccSounds);
    BindJasString(b, "level_sound", &levelSound);
    BindJasString(b, "level_part", &levelParticle);
    return context.Run(in);
  }
  // The radius as the game serves it: one that is not a positive number would give a shape of size 0, which
  // the next scale divides by.
  void ServeRadius(const std::string& file) {
    ServeBodyValue(GeneralCaption(file), file, "rad", rad, EBodyValue::kRadius, kOwner, kGeneralRadius);
  }
};

bool IsBlank(const std::string& body) {
  // An empty string counts as blank too, as nothing is found in it.
  return body.find_first_not_of(" \n\r\t") == std::string::npos;
}

// Requests, loads and links the named description to the model; false when none of that name loaded.
bool LinkModel(const std::string& name, CModel& model) {
  // Request and Find get the same lower-cased name, and loading happens between them, since Find
  // can only return what has been loaded.
  const std::string lower = AsciiLower(name);
  CModelDesc::Request(lower);
  CModelDesc::LoadRequested();
  CModelDesc* desc = CModelDesc::Find(lower);
  if (desc == nullptr) return false;
  desc->Link(&model);
  return true;
}

// Reads no more of a character file than its general blocks' radius, served, in order as the character
// reader applies them: a block that does not run ends the reading as it ends the character's. Every other
// term is passed over, the script blocks framed as the character reader frames them, so that a line of a
// script is never taken for a term.
class CNpcRadiusReader : public CDedReader {
 public:
  bool ParseTerm(const std::string& termName, const std::string& body) override {
    const std::string term = AsciiLower(termName);
    // Follows the steps of CNpcParser: event or control switches both strings to the script
    // marker, begin puts the separator back and end puts the marker back. A change to the framing
    // in one reader has to be made in the other.
    if (term == "event" || term == "control") {
      marker_ = separator_ = kScriptMarker;
    } else if (term == "begin") {
      separator_ = "\n#";
    } else if (term == "end") {
      marker_ = "\n#";
    } else if (term == "general") {
      // Fresh keys for each block, so the last block decides alone. If the first sets rad to 0.5
      // and a second names none, the radius is 1, as it is for the character, whose reader does
      // not seed rad either.
      GeneralKeys keys;
      std::istringstream in(IsBlank(body) ? std::string() : body);
      if (!keys.Run(in, TermScriptName(term), BodyPlace())) return false;
      keys.ServeRadius(fileName_);
      radius = keys.rad;
    }
    return true;
  }

  // Holds until a general block runs, and so is also the answer for a file that has none or does
  // not open.
  float radius = CCharacter::kNewBodyRadius;

  void SetFileName(const std::string& path) { fileName_ = path; }
};

}  // namespace

bool CNpcParser::Open(const std::string& path) {
  fileName_ = path;
  return CDedReader::Open(path);
}

bool CNpcParser::Refuse(const std::string& path) {
  fileName_ = path;
  Error("Could Not Open File.");
  return false;
}

bool CNpcParser::ReadStream(std::istream& stream) {
  // When a term fails, this returns before SetBlock, so an attribute block still open at that
  // point is not committed.
  if (!CDedReader::ReadStream(stream)) return false;
  SetBlock(kNone);
  return true;
}

bool CNpcParser::EvaluateString(const std::string& term, const std::string& body, std::string& target) {
  CJasContext context;
  // The body is an expression, made into an assignment: a body of "Strength" in quotes runs as
  // *s="Strength". The three added characters are not in the file, so the place is adjusted by
  // their length to keep reported positions true.
  const std::string assign = "*s=";
  context.SetName(TermScriptName(term), JasPlaceAfter(BodyPlace(), assign.size()));
  std::istringstream in(assign + body);
  return context.RunWithString(in, &target, "s");
}

bool CNpcParser::EvaluateNumber(const std::string& term, const std::string& body, double& target) {
  CJasContext context;
  const std::string assign = "*num=";
  context.SetName(TermScriptName(term), JasPlaceAfter(BodyPlace(), assign.size()));
  std::istringstream in(assign + body);
  return context.RunWithNumber(in, &target, "num");
}

void CNpcParser::CommitAttribute() {
  // Runs at every change of block, hence the test. A block whose name came out empty leaves no
  // trace.
  if (block_ != kAttribute || attributeName_.empty()) return;
  TStatTracker& stats = owner_->stats;
  // The stat is created before Get asks for it, so an attribute new to this character is there to
  // receive its base.
  stats.GetOrCreateQuietly(attributeName_);
  stats.Get(attributeName_).SetBase(attributeBase_);
  // Only an attribute with a step can be levelled. Base 10 with step 2 sets the stat and adds a
  // list entry; base 10 with no step sets the stat alone.
  if (attributeStep_ != 0.0)
    stats.attributes.emplace_back(attributeName_, attributeBase_, attributeStep_, attributeHelp_);
}

void CNpcParser::SetBlock(int block) {
  // Must come before the assignment, because CommitAttribute looks at block_ to see whether an
  // attribute is the block being left.
  CommitAttribute();
  block_ = block;
}

bool CNpcParser::ParseTerm(const std::string& termName, const std::string& rawBody) {
  // Terms match in any letter case, and the names derived from them, such as the keys of
  // scriptPlaces, are lower case.
  const std::string term = AsciiLower(termName);
  const std::string body = IsBlank(rawBody) ? std::string() : rawBody;
  CCharacter& ch = *owner_;

  if (term == "general") {
    SetBlock(kGeneral);
    std::istringstream in(body);
    if (!ch.ReadGeneral(in, TermScriptName(term), BodyPlace())) {
      Error("Could Not Interpret General Character Info:\n" + body);
      return false;
    }
    return true;
  }
  if (term == "on_damage" || term == "on_death") {
    SetBlock(kScript);
    (term == "on_damage" ? ch.onDamageScript : ch.onDeathScript) = body;
    // The script is stored, not run. Its place in the file is kept under the term's name, so that
    // NameNpcScript can give it to the context that runs it.
    ch.scriptPlaces[term] = BodyPlace();
    return true;
  }
  if (term == "attribute") {
    SetBlock(kAttribute);
    // Cleared only after SetBlock has committed the attribute before it. With two attribute blocks
    // in a row, clearing first would lose the first one.
    attributeName_.clear();
    attributeHelp_.clear();
    attributeBase_ = 0.0;
    attributeStep_ = 0.0;
    if (!EvaluateString(term, body, attributeName_)) {
      Error("Could Not Interpret Attribute Name:\n" + body);
      return false;
    }
    return true;
  }
  if (term == "help") {
    // Help, base and step belong to the open attribute and do not call SetBlock: that would commit
    // it half filled.
    if (block_ != kAttribute) {
      Error("Help Text Declared Outside Of An Attribute Block:\n" + body);
      return false;
    }
    if (!EvaluateString(term, body, attributeHelp_)) {
      Error("Could Not Interpret Attribute Help Text:\n" + body);
      return false;
    }
    return true;
  }
  if (term == "base" || term == "step") {
    const bool isBase = term == "base";
    if (block_ != kAttribute) {
      Error(isBase ? "Attribute Base Value Declared Outside Of An Attribute Block:\n" + body
                   : "Attribute Level Step Declared Outside Of An Attribute Block:\n" + body);
      return false;
    }
    // The conditional yields the member itself, not a copy, so the number is written straight into
    // the chosen field.
    if (!EvaluateNumber(term, body, isBase ? attributeBase_ : attributeStep_)) {
      Error(isBase ? "Could Not Interpret Attribute Base Value:\n" + body
                   : "Could Not Interpret Attribute Level Step:\n" + body);
      return false;
    }
    return true;
  }
  if (term == "interaction") {
    SetBlock(kInteraction);
    // Both are emptied, so a block that gives only an action does not keep an event from an
    // earlier block or load.
    ch.interactAction.clear();
    ch.interactEvent.clear();
    return true;
  }
  if (term == "action") {
    if (block_ != kInteraction) {
      Error("Action Declared Outside Of An Interaction Block:\n" + body);
      return false;
    }
    ch.interactAction = body;
    ch.scriptPlaces[term] = BodyPlace();
    return true;
  }
  if (term == "event") {
    // The script itself arrives with the begin term, so this only notes whose script it will be;
    // whether an interaction block is open is tested there.
    scriptMode_ = kEventScript;
    marker_ = kScriptMarker;
    separator_ = kScriptMarker;
    return true;
  }
  if (term == "on_punch") {
    SetBlock(kPunch);
    ch.model.punchScript = body;
    ch.scriptPlaces[term] = BodyPlace();
    return true;
  }
  if (term.rfind("on_spell_", 0) == 0) {
    SetBlock(kSpell);
    // The prefix on_spell_ is 9 characters long, so on_spell_fire is stored under fire. A second
    // block for the same spell replaces the first.
    ch.model.spellHandlers[term.substr(9)] = body;
    ch.model.spellOrigin.file = ScriptFile();
    ch.model.spellOrigin.places[term.substr(9)] = BodyPlace();
    return true;
  }
  if (term == "control") {
    SetBlock(kControl);
    std::string typeName;
    if (!EvaluateString(term, body, typeName)) {
      Error("Could Not Interpret Control Name:\n" + body);
      return false;
    }
    // The control is queued with an empty source, and its script, if a begin term follows, goes to
    // localControlScript. The character has one such script, so with several controls the last one
    // read remains.
    ch.PushControl(typeName, std::string(), true);
    scriptMode_ = kControlScript;
    marker_ = kScriptMarker;
    separator_ = kScriptMarker;
    return true;
  }
  if (term == "begin") {
    // The mode is cleared once a begin has used it, so a second begin without a new event or
    // control is refused.
    if (scriptMode_ == kNoScript) {
      Error("BEGIN/END Block Must Follow Directly After EVENT Or CONTROL Term.\n" + body);
      return false;
    }
    if (scriptMode_ == kEventScript) {
      if (block_ != kInteraction) {
        Error("Event Declared Outside Of An Interaction Block:\n" + body);
        return false;
      }
      ch.interactEvent = body;
      ch.scriptPlaces["event"] = BodyPlace();
    } else {
      ch.localControlScript = body;
      ch.scriptPlaces["control"] = BodyPlace();
    }
    scriptMode_ = kNoScript;
    // Only the separator goes back here. The marker stays at "\n##" until the end term, which is
    // itself written with "##".
    separator_ = "\n#";
    return true;
  }
  if (term == "end") {
    marker_ = "\n#";
    return true;
  }
  // An unknown term is an error, not something to skip: a misspelt one stops the load here, while
  // what earlier terms set stays on the character.
  Error(".npc Parser Could Not Interpret Term: " + term + ", With Contents:\n" + body);
  return false;
}

bool CCharacter::LoadNpc(const std::string& npcFileName) {
  // A reload may pass npcName itself, and then there is nothing to copy.
  if (&npcFileName != &npcName) npcName = npcFileName;
  const std::string* folder = JasGlobalStore.GetString("path_character");
  const std::string path = (folder != nullptr ? *folder : std::string()) + npcName + ".npc";
  // Set before parsing, because ReadGeneral names this path in its reports.
  npcPath = path;
  // Places from a file read earlier would point errors at the wrong text.
  scriptPlaces.clear();
  CNpcParser parser(this);
  // The name comes from records, scripts and the editor: it stays inside path_character (sub-folders
  // are fine); any other name opens nothing.
  if (!IsPlainRelativeName(npcName)) return parser.Refuse(path);
  return parser.Open(path);
}

float CCharacter::NpcBodyRadius(const std::string& npcFileName) {
  CNpcRadiusReader reader;
  // The same name test as in LoadNpc, but silent: a refused name gets the radius of a new body.
  if (!IsPlainRelativeName(npcFileName)) return reader.radius;
  const std::string* folder = JasGlobalStore.GetString("path_character");
  const std::string path = (folder != nullptr ? *folder : std::string()) + npcFileName + ".npc";
  reader.SetFileName(path);
  CInputFile file(ResolvePath(path));
  // The outcome is ignored on purpose of the result: a read that stops early leaves the radius of
  // the last general block that ran.
  if (file.IsOpen()) reader.ReadStream(file);
  return reader.radius;
}

CJasTextPlace CCharacter::NpcScriptPlace(const std::string& term) const {
  const auto found = scriptPlaces.find(term);
  // A term that the file did not contain gives a default place.
  return found != scriptPlaces.end() ? found->second : CJasTextPlace{};
}

void CCharacter::NameNpcScript(CJasFramework& context, const std::string& term) const {
  context.SetName(NpcScriptName(term), NpcScriptPlace(term));
}

bool CCharacter::ReadGeneral(std::istream& in, const std::string& scriptName, CJasTextPlace place) {
  // The block works on this copy, and the character is written only after the run succeeds, so a
  // failing block changes nothing on it. Seeded values survive a block that omits them, while the
  // others return to their defaults: a second block without hardness keeps it, one without mass
  // sets mass back to 1.
  GeneralKeys keys;
  keys.name = name;
  keys.hardness = hardness;
  keys.colDamIgnore = colDamIgnore;
  keys.colDamCap = colDamCap;
  keys.roll = static_cast<std::uint32_t>(roll);
  keys.modelRot = modelRot;
  keys.bleedRate = bleedRate;
  keys.damageParticles = damageParticles;
  keys.leakDecals = leakDecals;
  keys.ccSounds = targetSensor.strikeSounds;
  keys.levelSound = levelSound;
  keys.levelParticle = levelParticle;
  if (!keys.Run(in, scriptName, place)) return false;
  const std::string caption = GeneralCaption(npcPath);
  keys.ServeRadius(npcPath);
  // Values are put in range before any reaches the character; the last argument is the fallback.
  ServeBodyValue(caption, npcPath, "mass", keys.mass, EBodyValue::kMass, kOwner, 1);
  ServeBodyValue(caption, npcPath, "model_scale", keys.modelScale, EBodyValue::kModelScale, kOwner, 1);
  ServeBodyValue(caption, npcPath, "drag", keys.drag, EBodyValue::kDrag, kOwner, 1);
  ServeBodyValue(caption, npcPath, "friction", keys.friction, EBodyValue::kFriction, kOwner, 8);
  ServeField(caption, npcPath, "bleed_rate", keys.bleedRate, kBleedRate);

  name = keys.name;
  hardness = keys.hardness;
  colDamIgnore = keys.colDamIgnore;
  colDamCap = keys.colDamCap;
  roll = static_cast<std::int32_t>(keys.roll);
  modelRot = keys.modelRot;
  bleedRate = keys.bleedRate;
  damageParticles = std::move(keys.damageParticles);
  leakDecals = std::move(keys.leakDecals);
  targetSensor.strikeSounds = std::move(keys.ccSounds);
  levelSound = std::move(keys.levelSound);
  levelParticle = std::move(keys.levelParticle);

  if (name != "player") AddMask(kNotPlayerBit);
  SetByName(keys.faction);
  targetSensor.enemyMask = GetFactionMask(keys.enemyFaction);
  // Set, not scaled: whatever size a record left, the character ends with the file's to the bit.
  SetShapeSize(2.0f * keys.rad);
  // The values that follow describe the rigid body, so it is added before they are set.
  AddRigidBody();
  SetMass(keys.mass);
  SetElasticity(keys.elasticity);
  SetDrag(keys.drag);
  SetFriction(keys.friction);
  // One key drives both sliding and rolling friction.
  SetRollingFriction(keys.friction);

  if (!keys.model.empty()) {
    LinkModel(keys.model, bodyModel);
    // Read after linking, so that it reflects the model just named.
    castsShadows = bodyModel.castsShadows;
    bodyModel.SetScale(keys.modelScale);
    CRenderable::MarkReshaped();
    // The lowest byte is red, then green, then blue, each divided by 255. 33023 is 0x80FF: red 255
    // gives 1.0, green 128 gives about 0.5, blue is 0. A value of 0 leaves the override as it was.
    if (keys.modelCol != 0) {
      const auto packed = static_cast<std::uint32_t>(keys.modelCol);
      overrideColor = 1;
      overrideColorValue = CColorRGBA((packed & 0xff) / 255.0f, ((packed >> 8) & 0xff) / 255.0f,
                                      ((packed >> 16) & 0xff) / 255.0f, 1.0f);
    }
  }
  if (!keys.tex.empty()) {
    const std::string* folder = JasGlobalStore.GetString("path_texture");
    texture = GetTexture(((folder != nullptr ? *folder : std::string()) + keys.tex).c_str());
  }
  if (!keys.grasperModel.empty()) {
    CModel& grasper = model.grasperModel;
    LinkModel(keys.grasperModel, grasper);
    // A hand without a model would only draw its error text into the scene.
    CScene* scene = GetScene();
    // The scene comparison keeps a second general block or a reload from adding the same hand
    // twice.
    if (grasper.IsLinked() && scene != nullptr && grasper.GetScene() != scene) scene->AddRenderable(&grasper);
  }
  // Written by every general block that runs, so leaving smoosh out gives 3 even if an earlier
  // block had set it.
  deathMode = keys.smoosh != 0 ? 1 : 3;
  return true;
}
