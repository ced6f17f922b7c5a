#pragma once
// The backdrop behind the menu screens. The game-mode manager holds the one instance; the menu modes reach
// it through their manager. Its sprites come with the menus.
class CTitleBackdrop {
 public:
  CTitleBackdrop() = default;
  ~CTitleBackdrop() = default;
  CTitleBackdrop(const CTitleBackdrop&) = delete;
  CTitleBackdrop& operator=(const CTitleBackdrop&) = delete;
};
