#pragma once
// Menu panels: a panel plays the show or hide tweens of its UI elements (ui_element_anim.h)
// and reports completion once the slowest has had its full Duration.
//
// - PanelBase activates itself before showing and deactivates itself after hiding (only when
//   its own flag is on, so hiding a hidden panel still plays the tweens and calls back).
// - PanelAnim plays the same sequences and never changes its own activation.
// - The sequence: every element's Show() (or Hide()) in array order, and a timer of the longest
//   Duration (negative counts as 0) on game time; the callback runs when the timer completes.
//   No elements: a timer of 0, done at the next tween update.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "game/ui/ui_element_anim.h"

namespace curveshot {

/// Something that can be brought in and out with a completion callback.
class IActive {
 public:
  virtual void ActiveMe(std::function<void()> callBack) = 0;
  virtual void DeActiveMe(std::function<void()> callBack) = 0;

 protected:
  ~IActive() = default;
};

/// Shown and hidden without a callback. Declared for authored controls; nothing implements it.
class IUIHandle {
 public:
  virtual void Show() = 0;
  virtual void Hide() = 0;

 protected:
  ~IUIHandle() = default;
};

/// Plays the elements' show or hide tweens and calls `done` after the longest Duration.
void PlayElementAnims(cs::Component& owner, const std::vector<cs::Ref<UIElementAnim>>& elements,
                      bool show, std::function<void()> done);

class PanelBase : public cs::Component, public IActive {
 public:
  CS_COMPONENT(PanelBase)

  std::vector<cs::Ref<UIElementAnim>> m_elementAnims;

  void ActiveMe(std::function<void()> callBack) override;
  void DeActiveMe(std::function<void()> callBack) override;
  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 private:
  void Show(std::function<void()> callBack = {});
  void Hide(std::function<void()> callBack = {});
};

class PanelAnim final : public cs::Component {
 public:
  CS_COMPONENT(PanelAnim)

  std::vector<cs::Ref<UIElementAnim>> m_elementAnims;

  void Show(std::function<void()> callBack = {});
  void Hide(std::function<void()> callBack = {});
  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;
};

}  // namespace curveshot
