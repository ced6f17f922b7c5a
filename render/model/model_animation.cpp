// Linking models to descriptions, their animation tracks, and the blend of key frames into the pose.
#include <algorithm>
#include <cmath>

#include "render/model/model.h"

// Works on the pose already in the model, which carries the old scale, so going from 2 to 3
// multiplies the positions by 1.5. An old scale of 0 gives no finite factor.
void CModel::SetScale(float newScale) {
  const float factor = newScale / scale;
  if (std::isfinite(factor)) vertices_.Scale(factor);
  scale = newScale;
  MarkReshaped();
  MarkMoved();
  renderCountdown = 2;
}

// A model belongs to one description at a time, so a link made elsewhere is undone first. A null
// model also gives false.
bool CModelDesc::Link(CModel* model) {
  if (model == nullptr || model->desc_ == this) return false;
  if (model->desc_ != nullptr) model->desc_->Unlink(model);
  model->desc_ = this;
  // A description without frames (a file that failed) links with no pose, tracks or passes.
  model->vertices_ = frames.empty() ? CVertexList() : frames[0].vertices;
  // Key frames are stored unscaled, so the fresh copy needs the model's scale.
  model->vertices_.Scale(model->scale);
  model->MarkReshaped();
  model->renderCountdown = 2;
  CModelAnimationState& state = model->animation_;
  // The active indices count the previous description's animations. Animate uses them unchecked on
  // both the tracks and the animations, so they must go before the tracks are replaced.
  state.active.clear();
  state.tracks.assign(animations.size(), CAnimationTrack());
  state.passes.clear();
  if (!frames.empty()) state.passes.push_back(CFramePass{0, 1});
  model->castsShadows = castShadow;
  CDisplayListRegistry& registry = CDisplayListRegistry::Instance();
  if (!registry.Contains(model)) registry.Add(model);
  linked_.push_back(model);
  return true;
}

// Only the link and the compiled lists go: the pose, tracks and passes stay in the model until the
// next Link resets them.
bool CModelDesc::Unlink(CModel* model) {
  const auto it = std::find(linked_.begin(), linked_.end(), model);
  if (it == linked_.end()) return false;
  model->DeleteLists();
  CDisplayListRegistry::Instance().Remove(model);
  model->desc_ = nullptr;
  linked_.erase(it);
  return true;
}

// Each Unlink erases its model from linked_, which would invalidate an iterator, so the loop takes
// the front until none is left.
void CModelDesc::UnlinkAll() {
  while (!linked_.empty()) Unlink(linked_.front());
}

namespace {

// dst := w x src, or dst += w x src, over positions and normals.
void AddFrame(CVertexList& dst, const CVertexList& src, float w, bool assign) {
  // When adding, dst must already hold this many vertices. The blend ensures it by assigning its
  // first frame, and IsConsistent has made all frames equally long.
  const std::size_t n = src.positions.size();
  if (assign) {
    dst.positions.resize(n);
    dst.normals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      dst.positions[i] = src.positions[i] * w;
      dst.normals[i] = src.normals[i] * w;
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    dst.positions[i] += src.positions[i] * w;
    dst.normals[i] += src.normals[i] * w;
  }
}

// Moves the weight towards its target; false when a fade-out has taken it below 0.001.
bool StepWeight(CAnimationTrack& track, float dt) {
  if (track.weight == track.target) return true;
  if (track.weight < track.target) {
    // The clamp keeps a long step from overshooting. At rate 2, a step of 0.1 s moves the weight
    // by 0.2.
    track.weight = std::min(track.weight + dt * track.rate, track.target);
    return true;
  }
  track.weight = std::max(track.weight - dt * track.rate, track.target);
  return !(track.weight < 0.001f);
}

}  // namespace

// Runs in two passes, because the sum of the weights must be known before the first frame is
// added. With no active track it returns early, leaving the pose and the change countdown alone.
void CModelDesc::Animate(CModel& model, float dt) {
  CModelAnimationState& state = model.animation_;
  if (state.active.empty()) return;

  float total = 0;
  for (std::size_t n = 0; n < state.active.size();) {
    CAnimationTrack& track = state.tracks[static_cast<std::size_t>(state.active[n])];
    const CModelAnimation& a = animations[static_cast<std::size_t>(state.active[n])];
    // An animation without a length does not move (a hand-made file may hold one).
    if (a.length > 0) {
      track.time += dt * track.speed / a.length;
      // Keeps the fraction past the end, so the loop runs on smoothly: 1.25 becomes 0.25.
      if (track.time >= 1) track.time -= std::floor(track.time);
      // An infinite time turns into NaN in the wrap above. The reset keeps it from staying in the
      // track for good.
      if (!std::isfinite(track.time)) track.time = 0;
    }
    if (!StepWeight(track, dt)) {
      // The next index moves into slot n, so n is not advanced here.
      state.active.erase(state.active.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    // Nor does one without keys add to the pose.
    if (!a.keys.empty()) total += track.weight;
    ++n;
  }

  // With almost no weight there is nothing to divide by, so the last pose and its passes are kept.
  if (!state.active.empty() && total > 0.001f) {
    state.passes.clear();
    bool first = true;
    for (int index : state.active) {
      const CAnimationTrack& track = state.tracks[static_cast<std::size_t>(index)];
      const CModelAnimation& a = animations[static_cast<std::size_t>(index)];
      const std::size_t keyCount = a.keys.size();
      if (keyCount == 0) continue;
      // Shares add up to 1 whatever the weights are: weights 1 and 3 give 0.25 and 0.75.
      const float share = track.weight / total;
      float t = track.time * a.length;
      if (t > a.length) t = 0;
      std::size_t j = 0;
      // Finds the key whose span holds t and leaves t relative to it. With durations 0.5, 0.5 and
      // 1, t = 0.8 gives key 1 and t = 0.3, so the fraction is 0.6. The second test stops at the
      // last key when the length exceeds the durations.
      while (t > a.durations[j] && j + 1 < keyCount) {
        t -= a.durations[j];
        ++j;
      }
      // The fraction of the way to the next key, held inside the key's span; a key without a duration
      // shows its own frame.
      const float duration = a.durations[j];
      const float fraction = duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 0.0f;
      const float wa = (1 - fraction) * share;
      const float wb = share * fraction;
      const CModelFrame& frameA = frames[a.keys[j]];
      const CModelFrame& frameB = frames[a.keys[j + 1 < keyCount ? j + 1 : 0]];
      // The first contribution overwrites the old pose, even at weight 0. Later ones add to it.
      AddFrame(model.vertices_, frameA.vertices, wa, first);
      // The first pass is pushed however small its weight, so the cleared list does not stay
      // empty.
      if (first || wa > 0.001f) state.passes.push_back(CFramePass{static_cast<std::int32_t>(frameA.materialList), wa});
      first = false;
      if (wb != 0) AddFrame(model.vertices_, frameB.vertices, wb, false);
      if (wb > 0.001f) state.passes.push_back(CFramePass{static_cast<std::int32_t>(frameB.materialList), wb});
    }
    // The blend is made from unscaled frames, so the scale is applied anew each time. A scale
    // within 0.001 of 1 is treated as 1.
    if (model.scale > 1.001f || model.scale < 0.999f) {
      for (CVector3D& p : model.vertices_.positions) p *= model.scale;
    }
  }

  model.MarkReshaped();
  model.renderCountdown = 2;
  model.UpdateWorldBox();
  model.worldBoxDirty = false;

  // Passes of one material list become one, at the place of the first, with the weights summed.
  std::vector<CFramePass>& passes = state.passes;
  // Merges in place: kept never exceeds i, so no unread pass is overwritten. Lists 0, 1, 0 with
  // weights 0.3, 0.5, 0.2 become list 0 at 0.5 and list 1 at 0.5.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    std::size_t k = 0;
    while (k < kept && passes[k].materialList != passes[i].materialList) ++k;
    if (k < kept) {
      passes[k].weight += passes[i].weight;
    } else {
      passes[kept++] = passes[i];
    }
  }
  passes.resize(kept);
}

// Where two animations share a name, the first is found.
int CModel::GetAnimationIndex(const std::string& name) const {
  if (desc_ == nullptr) return -1;
  for (std::size_t i = 0; i < desc_->animations.size(); ++i)
    if (desc_->animations[i].name == name) return static_cast<int>(i);
  return -1;
}

// Leaves the track's time alone, so an animation played again goes on from where it stopped.
bool CModel::BlendAnimation(int index, float weight, float fade) {
  std::vector<CAnimationTrack>& tracks = animation_.tracks;
  if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return false;
  std::vector<int>& active = animation_.active;
  const bool atOnce = !(fade >= 0.0001f);  // NaN fades at once too
  const auto where = std::find(active.begin(), active.end(), index);
  // Written so that a NaN weight also counts as a fade-out. With a fade time the track stays
  // active, and Animate removes it once its weight has run down.
  if (!(weight > 0)) {
    weight = 0;
    if (atOnce && where != active.end()) active.erase(where);
  } else if (where == active.end()) {
    active.push_back(index);
  }
  CAnimationTrack& track = tracks[static_cast<std::size_t>(index)];
  if (atOnce) {
    track.weight = track.target = weight;
    track.rate = 0;
  } else {
    track.target = weight;
    // The rate is fixed from the present weight, so a fade begun midway still takes the whole
    // time: 0.25 to 1 over 0.5 s gives 1.5 per second.
    track.rate = std::fabs(track.weight - weight) / fade;
  }
  return true;
}

// An unknown name becomes -1, which BlendAnimation refuses.
bool CModel::PlayAnimationByName(const std::string& name, float weight, float fade) {
  return BlendAnimation(GetAnimationIndex(name), weight, fade);
}

bool CModel::SetAnimationSpeed(int index, float speed) {
  if (index < 0 || static_cast<std::size_t>(index) >= animation_.tracks.size()) return false;
  animation_.tracks[static_cast<std::size_t>(index)].speed = speed;
  return true;
}

float CModel::GetAnimationTime(int index, bool normalised) const {
  if (desc_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= animation_.tracks.size()) return -1;
  const float time = animation_.tracks[static_cast<std::size_t>(index)].time;
  return normalised ? time : time * desc_->animations[static_cast<std::size_t>(index)].length;
}

// Moves only the track's position. The pose follows at the next Animate, which also wraps a time
// of exactly 1.
bool CModel::SetAnimationTime(int index, float time, bool normalised) {
  if (desc_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= animation_.tracks.size()) return false;
  if (!normalised) {
    const float length = desc_->animations[static_cast<std::size_t>(index)].length;
    time = length > 0 ? time / length : 0;
  }
  animation_.tracks[static_cast<std::size_t>(index)].time = time >= 0 ? std::min(time, 1.0f) : 0.0f;
  return true;
}
