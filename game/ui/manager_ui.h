#pragma once
// ManagerUI: the registry of menu panels by kind, a level label and the short money format.
//
// - Creation: the singleton step, then the registry is filled once from _panelDTOs in order;
//   a kind listed again logs "<kind>has been register !" and the first entry stays.
// - Show/Hide(kind, callBack): the registered panel's ActiveMe/DeActiveMe. An unregistered kind
//   logs "<kind> not register" (Show) or "<kind>not register" (Hide) and the callback never
//   runs. A kind registered with no panel logs an error naming the kind and does nothing.
// - GetPanel<T>(kind): the registered panel as a T; null when the entry names no panel; an
//   error (in the result, not logged) for an unregistered kind or a panel that is no T.
// - FormatMoneyUnit(value): 999 and below (negatives too) as they are; above, in thousands (K),
//   millions (M) or billions (B), the quotient taken in single precision, rounded to two
//   decimals (halves to even) and written shortest with a "." (1500 → "1.5K", 999999 → "1000K").
// - The inspector (F1) lists "Show <kind>" and "Hide <kind>" for every registered kind.
// The gameplay screens do not go through the registry; it serves menus (settings, …).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/field.h"
#include "game/services/singleton.h"
#include "game/ui/panel_base.h"

namespace cs {
class Text;
}

namespace curveshot {

enum class TypePanelUI : int32_t {
  PanelMain = 0,
  PanelGameOver = 1,
  PanelGameWin = 2,
  PanelInGame = 3,
  PanelPause = 4,
  PanelSetting = 5,
  PanelShop = 6,
  PanelTutorial = 7,
  PanelSession = 8,
};

}  // namespace curveshot

template <>
struct cs::EnumTraits<curveshot::TypePanelUI> {
  static constexpr EnumEntry kEntries[] = {
      {"PanelMain", 0},   {"PanelGameOver", 1}, {"PanelGameWin", 2},
      {"PanelInGame", 3}, {"PanelPause", 4},    {"PanelSetting", 5},
      {"PanelShop", 6},   {"PanelTutorial", 7}, {"PanelSession", 8}};
};

namespace curveshot {

/// One authored entry of the registry.
struct PanelDTO {
  std::string name;  ///< label = the kind's name; not authored (see ManagerUI::RefreshLabels)
  TypePanelUI type = TypePanelUI::PanelMain;
  cs::Ref<PanelBase> panel;

  void DescribeFields(cs::FieldVisitor& v) {
    Field(v, "type", type);
    Field(v, "panel", panel);
  }
};

class ManagerIUI {
 public:
  virtual void Show(TypePanelUI type, std::function<void()> callBack) = 0;
  virtual void Hide(TypePanelUI type, std::function<void()> callBack) = 0;

 protected:
  ~ManagerIUI() = default;
};

template <class T>
struct PanelLookup {
  T* panel = nullptr;  ///< null on error, or when the entry names no panel
  std::string error;   ///< why there is no answer: an unregistered kind, a panel of another type
};

class ManagerUI final : public Singleton<ManagerUI>, public ManagerIUI {
 public:
  CS_COMPONENT(ManagerUI)

  cs::Ref<cs::Text> tmpLevel;
  std::vector<PanelDTO> _panelDTOs;

  void Show(TypePanelUI type, std::function<void()> callBack = {}) override;
  void Hide(TypePanelUI type, std::function<void()> callBack = {}) override;

  template <class T>
  PanelLookup<T> GetPanel(TypePanelUI type) const {
    PanelLookup<T> out;
    const cs::Ref<PanelBase>* registered = Find(type);
    if (!registered) {
      out.error = std::string(KindName(type)) + " is not registered";
      return out;
    }
    PanelBase* panel = registered->get();
    if (!panel) return out;
    out.panel = dynamic_cast<T*>(panel);
    if (!out.panel) out.error = std::string(KindName(type)) + "'s panel is not of the asked type";
    return out;
  }

  /// Activates the level label and sets it to "Level <level>".
  void DisplayLevel(int level);
  static std::string FormatMoneyUnit(int64_t value);
  /// Sets each entry's label to its kind's name (an authoring step).
  void RefreshLabels();
  /// The registered kinds, in registration order.
  std::vector<TypePanelUI> RegisteredKinds() const;
  static std::string_view KindName(TypePanelUI type);

  void DescribeFields(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 protected:
  void OnCreated() override;

 private:
  void Init();
  const cs::Ref<PanelBase>* Find(TypePanelUI type) const;

  /// kind → panel, in registration order.
  std::vector<std::pair<TypePanelUI, cs::Ref<PanelBase>>> _mapper;
  /// "Show <kind>" and "Hide <kind>" per registered kind, for the inspector.
  std::vector<std::string> commandNames_;
  std::vector<std::string_view> commands_;
};

}  // namespace curveshot
