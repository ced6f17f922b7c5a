#pragma once
// Full-screen effects that level scripts switch on by name: post effects that rework the finished frame
// (blur, break, heat, woozy) and overlays drawn over it (boss pic, wash). Every effect carries a fade, its
// strength from 0 to 1, which the effect list moves towards a target; each kind returns at once from Draw
// while its fade is 0 or below.
//
// Kinds are made by name through the maker list, filled at static initialisation in one fixed order.
#include <string>
#include <vector>

class CJasContext;
class CTexture;

class CScreenEffect {
 public:
  CScreenEffect() = default;
  CScreenEffect(const CScreenEffect&) = delete;
  CScreenEffect& operator=(const CScreenEffect&) = delete;
  // Releases the textures the effect made.
  virtual ~CScreenEffect();

  // Draws at strength `fade` inside the list's pushed matrices; each kind sets its own projection.
  virtual void Draw(float fade) = 0;
  virtual void Update(float dt) {}
  // Binds the kind's parameters into the context before the list runs the parameter text in it.
  virtual void ReadParameters(CJasContext& context) {}

  // Two blank square textures of size x size (capped at 512), replacing any the effect held.
  void CreateTextures(int size);
  void ReleaseTextures();

  std::string name;
  float fade = 0;
  float rate = 0;    // change of fade per second
  float target = 0;  // where a timed fade stops
  bool die = false;  // set by a timed kill: deleted once faded out
  CTexture* first = nullptr;
  CTexture* second = nullptr;
};

// Makes the effects of one kind.
class CScreenEffectMaker {
 public:
  explicit CScreenEffectMaker(std::string kind) : name(std::move(kind)) {}
  virtual ~CScreenEffectMaker() = default;
  virtual CScreenEffect* Create() const = 0;

  const std::string name;
};

template <class Effect>
class TScreenEffectMaker : public CScreenEffectMaker {
 public:
  using CScreenEffectMaker::CScreenEffectMaker;
  CScreenEffect* Create() const override { return new Effect(); }
};

// The makers in registration order; made empty on the first call and kept for the program's life.
std::vector<const CScreenEffectMaker*>& GetScreenEffectMakers();

// A new effect of that kind (names compare byte for byte), or null when no maker has the name.
CScreenEffect* CreateScreenEffect(const std::string& kind);
