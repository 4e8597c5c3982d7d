#pragma once

#include <string_view>

#include "platform/Scene.h"

namespace surati::front {

// One line drawn over the top of the game for as long as it runs: that
// progress cannot be kept (the desktop's store). The page says the same in
// its own notice, with this text and the theme's colours. It takes no taps.
class Notice {
  public:
    Notice();

    // Shows `text`; a notice already up stays as it is. True when it came up now.
    bool show(std::string_view text);
    bool shown() const { return plate_.shown(); }
    const platform::Scene& scene() const { return scene_; }

  private:
    platform::Scene scene_;
    platform::Node plate_;
    platform::Node line_;
};

// What is said when the store keeps progress in memory only.
inline constexpr std::string_view kProgressNotKept =
    "პროგრესი ვერ ინახება: თამაში გრძელდება, მაგრამ დახურვისას დაიკარგება.";

}  // namespace surati::front
