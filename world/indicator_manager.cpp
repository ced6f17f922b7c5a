/*
 * Points arrowhead markers, with optional pictures, at world positions or at characters found by
 * name. Update lists each group's characters, steps fades, turns and pulses, and adds or retires
 * markers. Draw projects the markers with the matrices then current in GL, sorts them by screen
 * height, and draws the arrowheads in one batch and the pictures after them. Projection sets the
 * angle that the next Update turns towards, so turning lags behind drawing. Groups own their
 * markers while the draw order holds plain pointers, so Update and the remaking of a group empty
 * that order before markers go.
 */
#include "world/indicator_manager.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/binary_stream.h"
#include "platform/camera.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "render/vector2d.h"
#include "world/action_world.h"

namespace {

// Shorter fade times are refused, which bounds the rates made from their reciprocals: at most
// about 100000 per second for fading in and 10000 for fading out.
constexpr float kMakeThreshold = 0.00001f;
constexpr float kKillThreshold = 0.0001f;
constexpr float kDegrees = 57.295776f;
// A point in the camera's eye plane (w = 0) projects to infinity: it is taken this close to the plane
// instead, which keeps its direction, and the normalised point is kept within this bound.
constexpr float kMinW = 1e-6f;
constexpr float kMaxNdc = 1e6f;

// Brings an angle into -180 to 180, so 270 becomes -90; infinities and NaN become 0. The remainder
// handles large values in one step, where taking off 360 at a time could leave a huge float
// unchanged and loop forever.
float Wrap180(float d) {
  if (!std::isfinite(d)) return 0.0f;
  if (d > 180.0f || d < -180.0f) d = std::remainder(d, 360.0f);
  while (d > 180.0f) d -= 360.0f;
  while (d < -180.0f) d += 360.0f;
  return d;
}

float DirectionDegrees(float u, float v) { return CVector2D(u, v).Angle() * kDegrees; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The remaining share of a character's health; 0 for a "health" of 0 (no health to have).
float HealthFraction(CCharacter* character) {
  if (character == nullptr) return 0.0f;
  const double health = character->stats.Get("health").GetValue();
  if (!(health != 0.0) || !std::isfinite(health)) return 0.0f;
  // Health 200 with damage 50 gives 0.75.
  const double f = (health - character->damage) / health;
  return std::isfinite(f) ? static_cast<float>(f) : 0.0f;
}

// The picture a stored name may give: only a plain relative name under path_texture is opened.
CTexture* StoredPicture(const std::string& stored) {
  if (stored.empty()) return nullptr;
  const std::string* folder = JasGlobalStore.GetString("path_texture");
  // The name must start with the folder and be longer than it, so the part checked next is not
  // empty: with the folder "textures/", "textures/a.tga" leaves "a.tga".
  if (folder == nullptr || stored.size() <= folder->size() || stored.compare(0, folder->size(), *folder) != 0)
    return nullptr;
  if (!IsPlainRelativeName(stored.substr(folder->size()))) return nullptr;
  return GetTexture(stored.c_str());
}

// Any byte but 0 counts as true; a failed read leaves the flag as it was.
bool ReadFlag(std::istream& in, bool& flag) {
  std::uint8_t byte = 0;
  if (!ReadBytes(in, &byte, 1)) return false;
  flag = byte != 0;
  return true;
}

void WriteFlag(std::ostream& out, bool flag) { out.put(flag ? 1 : 0); }

}  // namespace

// ---- markers ----

CCharacter* CIndicator::GetCharacter() const { return static_cast<CCharacter*>(GetAnchorRegistry()); }

// Appends 30 vertices as separate triangles: x and y to one list, red, green, blue and alpha to
// the other. The shape is laid out with its tip at the origin and its body towards negative y,
// then turned and moved to the screen point. With an alpha that is not above zero it appends
// nothing, which Draw uses to leave the marker out of its record of drawn ones.
void CIndicator::AppendShape(std::vector<float>& positions, std::vector<float>& colours) const {
  const float a = Alpha();
  if (!(a > 0.0f)) return;
  const float s = size;
  const float k = 0.125f * s;
  const float dark[3] = {Clamp01(colour.r - 0.15f), Clamp01(colour.g - 0.15f), Clamp01(colour.b - 0.15f)};
  const float light[3] = {Clamp01(colour.r + 0.15f), Clamp01(colour.g + 0.15f), Clamp01(colour.b + 0.15f)};
  const float base[3] = {colour.r, colour.g, colour.b};
  struct Vertex {
    float x, y;
    const float* rgb;
    float alpha;
  };
  // Only vertices 2, 4 and 6, the tip and the two back corners, carry the marker's alpha. The
  // other six have alpha 0, so the colour fades out towards the rim.
  const Vertex v[9] = {{k, k, dark, 0},
                       {-k, k, dark, 0},
                       {0, 0, dark, a},
                       {-s - 1.7f * k, -s, light, 0},
                       {-s, -s, light, a},
                       {-s - k, -s - k, light, 0},
                       {s, -s, base, a},
                       {s + k, -s - k, base, 0},
                       {s + 1.7f * k, -s, base, 0}};
  // At the screen point, turned by the angle, narrowed to 0.9 and lifted by the pulse.
  const float turn = angle * 0.017453292f;
  const float c = std::cos(turn), sn = std::sin(turn);
  const auto emit = [&](int i) {
    // The pulse is taken off before the turn, so a turned marker bobs along its own axis and not
    // straight up the screen.
    const float x = 0.9f * v[i].x, y = v[i].y - pulse;
    positions.insert(positions.end(), {screenX + x * c - y * sn, screenY + x * sn + y * c});
    colours.insert(colours.end(), {v[i].rgb[0], v[i].rgb[1], v[i].rgb[2], v[i].alpha});
  };
  // The soft rim (a strip through 0 to 8), the solid body (a strip through 0, 2, 8, 6) and the arrowhead
  // (2, 6, 4), as separate triangles.
  for (int i = 0; i + 2 < 9; ++i)
    for (int j : {i, i + 1, i + 2}) emit(j);
  for (int j : {0, 2, 8, 2, 8, 6, 2, 6, 4}) emit(j);
}

void CIndicator::DrawShape() const {
  std::vector<float> positions, colours;
  AppendShape(positions, colours);
  DrawTriangles(positions, colours);
}

// Takes two floats of position and four of colour per vertex, so the colour list must be twice as
// long. The arrays are read during the draw call, and the pushed client state puts the caller's
// array settings back.
void DrawTriangles(const std::vector<float>& positions, const std::vector<float>& colours) {
  if (positions.empty()) return;
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  // An array left enabled by other drawing would be read through its old pointer.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, positions.data());
  glColorPointer(4, GL_FLOAT, 0, colours.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 2));
  glPopClientAttrib();
}

void CIndicator::DrawPicture() const {
  const float a = Alpha();
  if (texture == nullptr || !(a > 0.0f)) return;
  const float q = 0.9f * size;
  glPushMatrix();
  glTranslatef(screenX, screenY, 0.0f);
  glRotatef(angle, 0.0f, 0.0f, 1.0f);
  // The shift happens in the turned frame and the turn is then undone, so the picture sits on the
  // arrow's axis but stays upright. With size 20 and no pulse its centre is 11 from the tip and it
  // is 36 wide.
  glTranslatef(0.0f, -pulse - 0.55f * size, 0.0f);
  glRotatef(-angle, 0.0f, 0.0f, 1.0f);
  glColor4f(1.0f, 1.0f, 1.0f, a);
  BindTexture(texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-q, q);
  glTexCoord2f(1, 0);
  glVertex2f(q, q);
  glTexCoord2f(1, 1);
  glVertex2f(q, -q);
  glTexCoord2f(0, 1);
  glVertex2f(-q, -q);
  glEnd();
  glPopMatrix();
}

// ---- groups ----

void CIndicatorGroup::ApplyTo(CIndicator& marker) const {
  marker.size = size;
  marker.colour = colour;
  marker.texture = texture;
}

// Steps the group's fade, then each marker's turn, fade and pulse, and last brings the set of
// markers in line with the position or the characters. Markers made in that last part get their
// first step at the next call.
void CIndicatorGroup::Update(float dt) {
  fade += dt * fadeRate;
  // The rate drops to zero at full strength, so the group then holds steady until something sets a
  // new rate.
  if (fade > 1.0f) {
    fade = 1.0f;
    fadeRate = 0.0f;
  }
  for (std::size_t i = 0; i < markers.size();) {
    CIndicator& m = *markers[i];
    // The wrapped difference turns the short way: from 170 to -170 it is 20, not -340. A step
    // closes 5 * dt of the gap, so dt = 0.1 moves half of it, to 180; gaps below 0.1 degree snap
    // shut.
    const float d = Wrap180(m.targetAngle - m.angle);
    if (std::fabs(d) < 0.1f)
      m.angle = m.targetAngle;
    else
      m.angle = Wrap180(m.angle + 5.0f * dt * d);
    m.groupFade = fade;
    m.fade += dt * m.fadeRate;
    if (m.fade > 1.0f) {
      m.fade = 1.0f;
      m.fadeRate = 0.0f;
    }
    // Both tests are needed: a new marker may stand at 0 while its rate is still positive. The
    // last marker takes the freed place and the index stays, so that one is stepped too; the order
    // of markers is not kept.
    if (m.fade <= 0.0f && m.fadeRate <= 0.0f) {
      markers[i] = std::move(markers.back());
      markers.pop_back();
      continue;
    }
    if (pulse > 0.0f) {
      // Falls twice as fast as it rises. With a pulse height of 1 the marker climbs at 2 units a
      // second for 0.5 s and drops at 4 for 0.25 s.
      const float speed = m.pulseRising ? pulse : -2.0f * pulse;
      m.pulse += dt * 2.0f * std::pow(pulse, 0.333f) * speed;
      // Each end of the swing clamps the offset and reverses the direction.
      if (m.pulse < 0.0f) {
        m.pulse = 0.0f;
        m.pulseRising = !m.pulseRising;
      } else if (m.pulse > pulse) {
        m.pulse = pulse;
        m.pulseRising = !m.pulseRising;
      }
    }
    ++i;
  }
  if (atPosition) {
    KeepOneMarker();
  } else {
    PairMarkersWithCharacters();
    if (healthTint) TintByHealth();
  }
}

// Runs after the removal loop, so a position group leaves Update with exactly one marker. The
// group's look is copied again on every call, whereas character markers get it once, when they are
// made.
void CIndicatorGroup::KeepOneMarker() {
  if (markers.size() > 1) markers.resize(1);
  if (markers.empty()) markers.push_back(std::make_unique<CIndicator>());
  ApplyTo(*markers.front());
}

void CIndicatorGroup::PairMarkersWithCharacters() {
  // Each character of the list keeps its first marker of this group, whatever its fade; markers of no
  // character, of a character not in the list, and second markers of one character fade out.
  kept_.clear();
  // A character listed twice still gets one slot, since emplace ignores a key that is already
  // there, and so one marker.
  for (const CCharacter* character : characters) kept_.emplace(character, nullptr);
  // A marker sent out at rate -2 fades from full in half a second; the removal loop of a later
  // Update then drops it.
  for (const std::unique_ptr<CIndicator>& m : markers) {
    auto found = kept_.find(m->GetCharacter());
    if (found != kept_.end() && found->second == nullptr)
      found->second = m.get();
    else
      m->fadeRate = -2.0f;
  }
  for (CCharacter* character : characters) {
    CIndicator*& slot = kept_[character];
    if (slot != nullptr) continue;
    auto marker = std::make_unique<CIndicator>();
    ApplyTo(*marker);
    // The character's registry gets a plain pointer while the group keeps ownership. GetCharacter
    // casts the registry back to a character, so a marker must not be added to any other kind of
    // registry.
    static_cast<CIndicatorRegistry*>(character)->Add(marker.get());
    slot = marker.get();
    markers.push_back(std::move(marker));
  }
}

// Mixes the group's colour with red by the share of health left: at 0.5 a green of 1 becomes 0.5.
// A marker without a character has share 0 and turns fully red. The result goes to the markers, so
// the group's own colour stays the reference for the next call.
void CIndicatorGroup::TintByHealth() {
  static const CColorRGBA red{0.75f, 0.0f, 0.0f, 0.0f};
  for (const std::unique_ptr<CIndicator>& m : markers) {
    const float f = HealthFraction(m->GetCharacter());
    m->colour.r = f * colour.r + (1.0f - f) * red.r;
    m->colour.g = f * colour.g + (1.0f - f) * red.g;
    m->colour.b = f * colour.b + (1.0f - f) * red.b;
    m->colour.a = colour.a;
  }
}

// Finds each marker's world point, takes it through the column-major clip matrix to -1 to 1
// coordinates, holds it at the screen edge if asked, and stores pixels and a target angle. A
// marker that has lost its character keeps its last world point, so it fades out where it stood.
void CIndicatorGroup::Project(const float clip[16], float width, float height) {
  for (const std::unique_ptr<CIndicator>& marker : markers) {
    CIndicator& m = *marker;
    if (atPosition) {
      m.worldPos = position;
    } else if (CCharacter* c = m.GetCharacter()) {
      // The point is the top of the character's shape, its base height plus its height.
      const CCollidable* shape = c->GetShape();
      m.worldPos = CVector3D(c->GetX(), c->GetY(), shape != nullptr ? shape->GetBaseHeight() + shape->GetHeight() : -1.0f);
    }
    const float x = m.worldPos.x, y = m.worldPos.y, z = m.worldPos.z;
    const float cx = clip[0] * x + clip[4] * y + clip[8] * z + clip[12];
    const float cy = clip[1] * x + clip[5] * y + clip[9] * z + clip[13];
    const float cw = clip[3] * x + clip[7] * y + clip[11] * z + clip[15];
    // Dividing by the size of w keeps a point behind the camera on its own side: cx = 3 with cw =
    // -2 gives 1.5, where the signed quotient would flip it to -1.5.
    const float w = std::max(std::fabs(cw), kMinW);
    float nx = cx / w, ny = cy / w;
    nx = std::isfinite(nx) ? std::clamp(nx, -kMaxNdc, kMaxNdc) : 0.0f;
    ny = std::isfinite(ny) ? std::clamp(ny, -kMaxNdc, kMaxNdc) : 0.0f;

    if (keepOnScreen && (nx < -1.0f || nx > 1.0f || ny < -1.0f || ny > 1.0f)) {
      m.targetAngle = DirectionDegrees(-nx, ny);
      // Dividing both by the larger one puts the point on the edge in the same direction from the
      // centre: (2, 1) becomes (1, 0.5).
      const float scale = std::max(std::fabs(nx), std::fabs(ny));
      nx /= scale;
      ny /= scale;
    } else if (keepOnScreen && (nx < -0.85f || nx > 0.85f || ny < -0.85f || ny > 0.85f)) {
      // In the border band t falls from 1 at 0.85 to 0 at 1, so the marker turns gradually and
      // meets the full angle used off screen. At nx = 0.925 with ny near 0, t is 0.5 and half the
      // angle applies. In a corner the two factors multiply.
      float t = 1.0f;
      if (nx < -0.85f || nx > 0.85f) t *= (1.0f - std::fabs(nx)) / 0.15f;
      if (ny < -0.85f || ny > 0.85f) t *= (1.0f - std::fabs(ny)) / 0.15f;
      float b = DirectionDegrees(-nx, ny);
      // Scaling needs the signed angle: half of 270 would be 135, while half of -90 is -45, on the
      // short way round.
      if (b > 180.0f) b -= 360.0f;
      m.targetAngle = (1.0f - t) * b;
    } else {
      m.targetAngle = 0.0f;
    }
    m.screenX = (nx + 1.0f) * 0.5f * width;
    // Pixels count from the top while ny points up: on a height of 600, ny = 0.5 gives 150.
    m.screenY = height - (ny + 1.0f) * 0.5f * height;
  }
}

// The order of fields must match Load, and the flag decides which of the two middle parts follows.
// Markers and the character list are not stored, because Update makes them anew.
bool CIndicatorGroup::Save(std::ostream& out) const {
  WriteCString(out, name);
  WriteLeFloat(out, fadeRate);
  WriteLeFloat(out, fade);
  WriteLeFloat(out, pulse);
  WriteFlag(out, atPosition);
  if (!atPosition) {
    WriteCString(out, characterName);
    WriteFlag(out, healthTint);
  } else {
    WriteLeFloat(out, position.x);
    WriteLeFloat(out, position.y);
    WriteLeFloat(out, position.z);
  }
  WriteLeFloat(out, size);
  WriteLeFloat(out, colour.r);
  WriteLeFloat(out, colour.g);
  WriteLeFloat(out, colour.b);
  WriteLeFloat(out, colour.a);
  WriteFlag(out, keepOnScreen);
  WriteCString(out, texture != nullptr ? std::string(texture->GetName()) : std::string());
  return static_cast<bool>(out);
}

// Drops the markers and characters of the old state first. After false the group may be half
// filled, so the caller must discard it, as the manager's Load does.
bool CIndicatorGroup::Load(std::istream& in) {
  characters.clear();
  markers.clear();
  texture = nullptr;
  if (!ReadCString(in, name) || !ReadLeFloat(in, fadeRate) || !ReadLeFloat(in, fade) || !ReadLeFloat(in, pulse) ||
      !ReadFlag(in, atPosition))
    return false;
  if (!atPosition) {
    if (!ReadCString(in, characterName) || !ReadFlag(in, healthTint)) return false;
  } else if (!ReadLeFloat(in, position.x) || !ReadLeFloat(in, position.y) || !ReadLeFloat(in, position.z)) {
    return false;
  }
  std::string picture;
  if (!ReadLeFloat(in, size) || !ReadLeFloat(in, colour.r) || !ReadLeFloat(in, colour.g) ||
      !ReadLeFloat(in, colour.b) || !ReadLeFloat(in, colour.a) || !ReadFlag(in, keepOnScreen) ||
      !ReadCString(in, picture))
    return false;
  // A name that StoredPicture turns down leaves the group without a picture but does not fail the
  // record.
  texture = StoredPicture(picture);
  return true;
}

// ---- the manager ----

CIndicatorGroup* CIndicatorManager::FindGroup(const std::string& name) {
  for (const std::unique_ptr<CIndicatorGroup>& group : groups_)
    if (group->name == name) return group.get();
  return nullptr;
}

// Groups are held by pointer, so the returned reference stays good when the list grows, until that
// group is removed.
CIndicatorGroup& CIndicatorManager::FindOrAddGroup(const std::string& name) {
  if (CIndicatorGroup* group = FindGroup(name)) return *group;
  groups_.push_back(std::make_unique<CIndicatorGroup>());
  groups_.back()->name = name;
  return *groups_.back();
}

CIndicatorGroup* CIndicatorManager::Remake(const std::string& name, float fadeInTime, float pulse,
                                           const CColorRGBA& colour, bool keepOnScreen, float size,
                                           CTexture* texture) {
  // The negated test also refuses NaN.
  if (!(fadeInTime >= kMakeThreshold)) return nullptr;
  // These pointers lead to markers that may be dropped below, so they have to go first.
  drawOrder_.clear();
  CIndicatorGroup& group = FindOrAddGroup(name);
  // A fade-in time of 2 gives 0.5 a second. The fade itself is not reset, so a group remade while
  // visible carries on from its present strength.
  group.fadeRate = 1.0f / fadeInTime;
  group.pulse = pulse;
  group.characters.clear();
  group.size = size;
  group.colour = colour;
  group.keepOnScreen = keepOnScreen;
  group.texture = texture;
  group.ClearMarkers();
  return &group;
}

bool CIndicatorManager::MakeAtPosition(const std::string& name, float fadeInTime, float pulse,
                                       const CVector3D& position, const CColorRGBA& colour, bool keepOnScreen,
                                       float size, CTexture* texture) {
  CIndicatorGroup* group = Remake(name, fadeInTime, pulse, colour, keepOnScreen, size, texture);
  if (group == nullptr) return false;
  group->atPosition = true;
  group->position = position;
  group->characterName.clear();
  group->healthTint = false;
  return true;
}

// The name is not looked up here. Update matches it afresh each time, so a character that appears
// later still gets its marker, and several of the same name get one each.
bool CIndicatorManager::MakeOverCharacter(const std::string& name, float fadeInTime, float pulse,
                                          const std::string& characterName, bool healthTint,
                                          const CColorRGBA& colour, bool keepOnScreen, float size,
                                          CTexture* texture) {
  CIndicatorGroup* group = Remake(name, fadeInTime, pulse, colour, keepOnScreen, size, texture);
  if (group == nullptr) return false;
  group->atPosition = false;
  group->characterName = characterName;
  group->healthTint = healthTint;
  return true;
}

bool CIndicatorManager::Kill(const std::string& name, float fadeOutTime) {
  if (!(fadeOutTime >= kKillThreshold)) return false;
  CIndicatorGroup* group = FindGroup(name);
  if (group == nullptr) return false;
  // Only sets the rate, -2 for half a second; the group stays in the list until Update finds its
  // fade used up. Remaking it before then gives it a positive rate again.
  group->fadeRate = -1.0f / fadeOutTime;
  return true;
}

void CIndicatorManager::Update(float dt) {
  drawOrder_.clear();
  sceneCharacters_.clear();
  // Characters outside a scene are left out, and without a current world the list stays empty, so
  // markers over characters begin to fade.
  if (CActionWorld* world = CActionWorld::Current.Get()) {
    const int count = world->GetCharacterCount();
    for (int i = 0; i < count; ++i) {
      CCharacter* character = world->GetCharacter(i);
      if (character != nullptr && static_cast<const CRenderable*>(character)->GetScene() != nullptr)
        sceneCharacters_.push_back(character);
    }
  }
  for (std::size_t i = 0; i < groups_.size();) {
    CIndicatorGroup& group = *groups_[i];
    if (!group.atPosition) {
      // Rebuilt on every call, so the group does not go on using a character that has left the
      // world.
      group.characters.clear();
      for (CCharacter* character : sceneCharacters_)
        if (character->name == group.characterName) group.characters.push_back(character);
    }
    group.Update(dt);
    if (group.fade <= 0.0f && group.fadeRate <= 0.0f) {
      // Erasing keeps the order of the remaining groups, which decides ties when Draw sorts. The
      // index stays so the group that moved up is not skipped.
      groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

void CIndicatorManager::ShowMarkersNow() {
  // A step of zero time makes the markers that are due without advancing any fade or pulse.
  Update(0.0f);
  for (const std::unique_ptr<CIndicatorGroup>& group : groups_)
    for (const std::unique_ptr<CIndicator>& marker : group->markers) {
      marker->fade = 1.0f;
      marker->fadeRate = 0.0f;
      // A marker made in the call above has not yet been given its group's fade.
      marker->groupFade = group->fade;
    }
}

void CIndicatorManager::Draw() {
  float projection[16], modelview[16], clip[16];
  // Must be read before the flat projection below replaces the scene's matrices.
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      // Column-major product, projection times modelview, as Project expects it.
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
      clip[c * 4 + r] = sum;
    }
  const float width = static_cast<float>(CCamera3D::GetScreenWidth());
  const float height = static_cast<float>(CCamera3D::GetScreenHeight());
  drawOrder_.clear();
  drawn_.clear();
  for (const std::unique_ptr<CIndicatorGroup>& group : groups_) {
    group->Project(clip, width, height);
    for (const std::unique_ptr<CIndicator>& m : group->markers) drawOrder_.push_back(m.get());
  }
  // Leaves before any GL state has been changed, so there is nothing to restore.
  if (drawOrder_.empty()) return;
  // Markers higher on the screen come first and lower ones are drawn over them. The stable sort
  // keeps equal heights in group order, so overlapping markers do not swap from frame to frame.
  std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                   [](const CIndicator* a, const CIndicator* b) { return a->screenY < b->screenY; });

  CCamera3D::PushMatrices();
  CCamera3D::SetOrtho2D(1.0f, 1.0f);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  // The rim's strip is sent as separate triangles whose winding alternates, so culling would drop
  // every second one.
  glDisable(GL_CULL_FACE);
  // Every arrowhead in one draw, in the sorted order.
  positions_.clear();
  colours_.clear();
  for (const CIndicator* m : drawOrder_) {
    // Marks where this marker's floats begin, so that the box below spans its vertices alone.
    const std::size_t from = positions_.size();
    m->AppendShape(positions_, colours_);
    // A marker faded out entirely adds nothing and is not shown.
    if (positions_.size() == from) continue;
    CDrawnMarker& shown = drawn_.emplace_back();
    if (const CCharacter* c = m->GetCharacter()) shown.over = c->name;
    float* box = shown.box;
    box[0] = box[2] = positions_[from];
    box[1] = box[3] = positions_[from + 1];
    for (std::size_t j = from; j + 1 < positions_.size(); j += 2) {
      box[0] = std::min(box[0], positions_[j]);
      box[1] = std::min(box[1], positions_[j + 1]);
      box[2] = std::max(box[2], positions_[j]);
      box[3] = std::max(box[3], positions_[j + 1]);
    }
  }
  DrawTriangles(positions_, colours_);
  glEnable(GL_TEXTURE_2D);
  // Comes after the whole batch, with texturing on again, so no arrowhead is drawn later than a
  // picture.
  for (const CIndicator* m : drawOrder_) m->DrawPicture();
  glEnable(GL_CULL_FACE);
  CCamera3D::PopMatrices();
}

bool CIndicatorManager::Save(std::ostream& out) const {
  WriteLeS32(out, static_cast<std::int32_t>(groups_.size()));
  if (!out) return false;
  for (const std::unique_ptr<CIndicatorGroup>& group : groups_)
    if (!group->Save(out)) return false;
  return true;
}

bool CIndicatorManager::Load(std::istream& in) {
  Clear();
  // The shortest record: an empty name, three floats, the flag, an empty name and a flag, size, colour,
  // the flag and an empty picture name.
  constexpr std::uint64_t kShortestRecord = 1 + 12 + 1 + 2 + 4 + 16 + 1 + 1;
  std::int32_t count = 0;
  // That makes 38 bytes. The character form is the shorter one: its empty name and flag take 2
  // bytes where a position takes 12.
  if (!ReadLeCount(in, count, kShortestRecord)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    groups_.push_back(std::make_unique<CIndicatorGroup>());
    // Only the half-read group is dropped; those read before it stay in the list although the
    // result is false.
    if (!groups_.back()->Load(in)) {
      groups_.pop_back();
      return false;
    }
  }
  return true;
}
