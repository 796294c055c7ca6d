#pragma once
// BulletLimitController: one icon per shot left in a stage that limits shots. Using a shot with
// no icon left logs "UseBullet" and fails the level.

#include <vector>

#include "engine/core/component.h"

namespace cs {
class UiImage;
}

namespace curveshot {

class BulletLimitController : public cs::Component {
 public:
  CS_COMPONENT(BulletLimitController)

  cs::Ref<cs::UiImage> imgIconBulletDemo;             ///< template icon
  std::vector<cs::Ref<cs::UiImage>> lsImgIconBullet;  ///< live icons, oldest first

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  void Show();
  /// Destroys every icon, then hides the counter.
  void Hide();
  void AddBullet();
  /// Removes the newest icon; with none left, logs "UseBullet" and fails the level.
  void UseBullet();
  /// Destroys every icon; the counter's visibility stays.
  void Clear();
  bool OnMessage(std::string_view method) override;
};

}  // namespace curveshot
