// An outcome reported once. An activity whose outcome test holds in several
// frames (a bar past its threshold, a vehicle still in the bay) reports it in
// the first such frame only:
//
//   if (won_.first(bar.fill_amount() > 0.95f)) GameManager::Instance->onSuccess();
#pragma once

namespace game {

class Outcome {
 public:
  // True the first time `holds` is true; false before and ever after.
  bool first(bool holds) {
    if (reported_ || !holds) return false;
    reported_ = true;
    return true;
  }
  bool reported() const { return reported_; }

 private:
  bool reported_ = false;
};

}  // namespace game
