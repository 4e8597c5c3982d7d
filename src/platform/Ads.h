#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// An advert request; the game always sends an empty one.
struct AdRequest {};

struct Reward {
    std::string type;
    double amount = 0.0;
};

// The first ad service's single rewarded-video object.
class RewardedVideo {
  public:
    using RewardHandler = std::function<void(const Reward&)>;
    virtual ~RewardedVideo() = default;
    virtual void load(const AdRequest& request, const std::string& adUnit) = 0;
    virtual bool isLoaded() const = 0;
    // At most one handler is attached; attaching replaces the previous one.
    // It runs when the user has watched the video to the end.
    virtual void setRewardHandler(RewardHandler handler) = 0;
    virtual void clearRewardHandler() = 0;
    virtual void show() = 0;
};

class Interstitial {
  public:
    virtual ~Interstitial() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

enum class BannerPosition { Bottom };

class Banner {
  public:
    virtual ~Banner() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// The first service: banner, interstitial and rewarded video by ad-unit id.
class FirstAdService {
  public:
    virtual ~FirstAdService() = default;
    virtual RewardedVideo& rewardedVideo() = 0;
    virtual std::unique_ptr<Interstitial> createInterstitial(const std::string& adUnit) = 0;
    // Full screen width, a height of the service's choosing.
    virtual std::unique_ptr<Banner> createBanner(const std::string& adUnit,
                                                 BannerPosition position) = 0;
};

enum class ShowResult { Failed, Skipped, Finished };

// The second service: rewarded videos by placement name. It loads by itself.
class SecondAdService {
  public:
    virtual ~SecondAdService() = default;
    // Not const: a service without a video may start fetching one when asked.
    virtual bool isReady(const std::string& placement) = 0;
    // The result callback runs once, later, on the frame loop.
    virtual void show(const std::string& placement, std::function<void(ShowResult)> onResult) = 0;
};

}  // namespace platform
