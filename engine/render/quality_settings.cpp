#include "engine/render/quality_settings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cs {
namespace {

// Medium spends a quarter of High's shadow texels; Low a single lookup per pixel, and a quarter
// of the pixels.
constexpr std::array<QualityTier, 3> kTiers{{
    {"High", 1.0f, 512, 2048, 9, 1.0f},
    {"Medium", 0.5f, 512, 1024, 9, 1.0f},
    {"Low", 0.25f, 512, 512, 1, 0.5f},
}};
constexpr QualityTier kFixed2048{"Fixed2048", 1.0f, 2048, 2048, 9, 1.0f, false};

}  // namespace

const QualityTier* QualitySettings::current_ = &kTiers[0];

int ShadowMapSize(glm::ivec2 drawable, const QualityTier& tier) {
  const int low = std::max(tier.shadowMinSize, 1);
  const int high = std::max(tier.shadowMaxSize, low);
  const float wanted = static_cast<float>(std::max(drawable.x, drawable.y)) * tier.shadowScale;
  if (!(wanted >= 1.0f)) return low;
  // Nearest in ratio: 640 px give 512 (1.25 x), 960 give 1024 (0.94 x).
  const int exponent = static_cast<int>(std::lround(std::log2(wanted)));
  const int size = exponent >= 30 ? high : 1 << std::max(exponent, 0);
  return std::clamp(size, low, high);
}

glm::ivec2 SceneSize(glm::ivec2 drawable, const QualityTier& tier) {
  if (tier.sceneScale == 1.0f) return glm::max(drawable, glm::ivec2(1));
  const float scale = std::clamp(tier.sceneScale, 0.05f, 1.0f);
  return glm::max(glm::ivec2(glm::round(glm::vec2(drawable) * scale)), glm::ivec2(1));
}

std::span<const QualityTier> QualitySettings::Tiers() {
  return kTiers;
}

const QualityTier* QualitySettings::Find(std::string_view name) {
  for (const QualityTier& t : kTiers)
    if (t.name == name) return &t;
  return name == kFixed2048.name ? &kFixed2048 : nullptr;
}

std::string_view QualitySettings::Names() {
  return "High, Medium, Low, Fixed2048";
}

QualityGovernor::QualityGovernor(Rule rule, size_t start)
    : rule_(rule),
      tier_(std::min(start, QualitySettings::Tiers().size() - 1)),
      window_(static_cast<size_t>(std::max(rule.window, 1))),
      sorted_(window_.size()) {}

bool QualityGovernor::AddFrame(float milliseconds) {
  window_[next_] = milliseconds;
  next_ = (next_ + 1) % window_.size();
  filled_ = std::min(filled_ + 1, window_.size());
  if (filled_ < window_.size() || tier_ + 1 >= QualitySettings::Tiers().size()) return false;
  std::copy(window_.begin(), window_.end(), sorted_.begin());
  const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
  std::nth_element(sorted_.begin(), middle, sorted_.end());
  if (!(*middle > rule_.budgetMilliseconds)) return false;
  ++tier_;
  // The frames measured so far were drawn at the dearer tier: judge the new one on its own.
  filled_ = 0;
  next_ = 0;
  return true;
}

}  // namespace cs
