/*
 * Finds animation curves whose target path names no object below the component that plays them.
 * Both missing_curve_targets overloads first gather the names that Rigs may still build, then pass
 * their clips to note, which tests each path with found. Names from Rig templates count because a
 * Rig builds its objects in awake, so they may not exist yet when a scene is checked.
 * check_animators turns each miss into a scene fault, and register_anim_checks adds it to the
 * scene checks.
 */
#include "engine/anim/curve_targets.hpp"

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/rig.hpp"
#include "engine/scene/check.hpp"

#include <fmt/format.h>

#include <string_view>
#include <unordered_set>

namespace eng {

namespace {

// A path without a slash comes back whole; "Hips/Spine" gives "Spine". The result views the
// caller's characters, so it must not outlive them.
std::string_view last_segment(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Depth-first search that stops at the first match. The name of `root` itself is not tested, only
// those of its descendants.
bool named_below(const Transform& root, std::string_view name) {
  for (const Transform* c : root.children())
    if (c->game_object().name == name || named_below(*c, name)) return true;
  return false;
}

// The object names of the figures that Rigs at or below `root` build.
void figure_names(const GameObject& root, std::unordered_set<std::string>& names) {
  std::vector<Rig*> rigs;  // its own and its children's
  root.get_components_in_children(rigs, /*include_inactive=*/true);
  for (const Rig* rig : rigs) {
    const Template* t = rig->model.get();
    // A Rig with no model, or whose template has no object array, adds no names.
    if (!t || !t->objects.is_array()) continue;
    for (const Json& o : t->objects)
      if (o.is_object() && o.contains("name") && o["name"].is_string()) names.insert(o["name"].get<std::string>());
  }
}

// An empty path means the root itself and passes. A path with a slash has to resolve through
// Transform::find, while a bare name may sit at any depth.
bool found(const Transform& root, std::string_view path, const std::unordered_set<std::string>& figure) {
  if (path.empty()) return true;
  if (path.find('/') != std::string_view::npos) {
    if (root.find(path)) return true;
  } else if (named_below(root, path)) {
    return true;
  }
  // Only the last segment is compared with the Rig names, so "Hips/Spine" passes if a template has
  // an object "Spine", whatever its parents are.
  return figure.count(std::string(last_segment(path))) != 0;
}

void note(std::vector<MissingCurveTarget>& out, std::unordered_set<std::string>& seen, const Transform& root,
          const std::unordered_set<std::string>& figure, const AnimationClip* clip) {
  if (!clip) return;
  for (const AnimationCurve& c : clip->curves) {
    // `seen` is shared by all clips of one component: a path missing in three clips is reported
    // once, under the first clip's name.
    if (seen.count(c.path)) continue;
    seen.insert(c.path);
    if (!found(root, c.path, figure)) out.push_back({c.path, clip->name});
  }
}

}  // namespace

std::vector<MissingCurveTarget> missing_curve_targets(const Animator& animator) {
  std::vector<MissingCurveTarget> out;
  const AnimatorController* c = animator.controller.get();
  // Without a controller the list is empty, which lets check_animators read the controller's name
  // for each entry without a null test.
  if (!c) return out;
  const GameObject& owner = animator.game_object();
  std::unordered_set<std::string> figure;
  figure_names(owner, figure);
  std::unordered_set<std::string> seen;
  for (const AnimatorLayerData& layer : c->layers)
    for (const AnimatorStateData& s : layer.states) {
      note(out, seen, owner.transform(), figure, s.clip.get());
      // Blend motions carry clips of their own besides the state's clip; note skips the null ones.
      for (const BlendMotion& m : s.motions) note(out, seen, owner.transform(), figure, m.clip.get());
    }
  return out;
}

std::vector<MissingCurveTarget> missing_curve_targets(const Animation& animation) {
  std::vector<MissingCurveTarget> out;
  const GameObject& owner = animation.game_object();
  std::unordered_set<std::string> figure;
  figure_names(owner, figure);
  std::unordered_set<std::string> seen;
  // The default clip goes first, so a path it shares with the list is reported under its name.
  note(out, seen, owner.transform(), figure, animation.clip.get());
  for (const Ref<AnimationClip>& c : animation.clips) note(out, seen, owner.transform(), figure, c.get());
  return out;
}

namespace {

void check_animators(BuiltScene& scene) {
  std::vector<Animator*> animators;
  for (GameObject* root : scene.roots()) root->get_components_in_children(animators, /*include_inactive=*/true);
  for (const Animator* a : animators)
    for (const MissingCurveTarget& m : missing_curve_targets(*a))
      scene.fault(*a, "controller",
                  fmt::format("curve target \"{}\" (clip \"{}\" of controller \"{}\") is not below \"{}\"", m.path,
                              m.clip, a->controller.get()->name, a->game_object().name));
  std::vector<Animation*> legacy;
  for (GameObject* root : scene.roots()) root->get_components_in_children(legacy, /*include_inactive=*/true);
  for (const Animation* a : legacy)
    for (const MissingCurveTarget& m : missing_curve_targets(*a))
      scene.fault(*a, "clip",
                  fmt::format("curve target \"{}\" (clip \"{}\") is not below \"{}\"", m.path, m.clip, a->game_object().name));
}

}  // namespace

void register_anim_checks() {
  static bool added = false;
  // Later calls return here, so the check is added once and faults are not doubled.
  if (added) return;
  added = true;
  add_scene_check(&check_animators);
}

}  // namespace eng
