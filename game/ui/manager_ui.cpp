/*
 * Maps panel kinds to panels and forwards show and hide requests, with their callbacks, to the
 * panel found. The map and the inspector's command names are built once on creation from the
 * authored entries; later calls only read them. Messages by name end in the same Show and Hide as
 * direct calls. Level text and money formatting do not use the map.
 */
#include "game/ui/manager_ui.h"

#include <cfenv>
#include <cmath>

#include "engine/core/float_text.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace curveshot {

std::string_view ManagerUI::KindName(TypePanelUI type) {
  return cs::EnumName(type);
}

void ManagerUI::DescribeFields(cs::FieldVisitor& v) {
  Singleton::DescribeFields(v);
  Field(v, "tmpLevel", tmpLevel);
  Field(v, "_panelDTOs", _panelDTOs);
}

void ManagerUI::OnCreated() {
  Singleton::OnCreated();
  Init();
}

void ManagerUI::Init() {
  for (const PanelDTO& entry : _panelDTOs) {
    // Keeps each kind unique in _mapper, so Find has at most one match.
    if (Find(entry.type)) {
      cs::log::Warn("{}has been register !", KindName(entry.type));
      continue;
    }
    _mapper.emplace_back(entry.type, entry.panel);
  }
  // Built once: the views point into the names, which never move after this.
  commandNames_.reserve(_mapper.size() * 2);
  for (const auto& [type, panel] : _mapper) {
    commandNames_.push_back("Show " + std::string(KindName(type)));
    commandNames_.push_back("Hide " + std::string(KindName(type)));
  }
  commands_.assign(commandNames_.begin(), commandNames_.end());
}

// Null means the kind is unregistered; a pointer to an empty reference means it is registered
// without a panel. Show, Hide and GetPanel rely on that difference. The pointer refers into
// _mapper, which only Init changes.
const cs::Ref<PanelBase>* ManagerUI::Find(TypePanelUI type) const {
  for (const auto& [kind, panel] : _mapper)
    if (kind == type) return &panel;
  return nullptr;
}

std::vector<TypePanelUI> ManagerUI::RegisteredKinds() const {
  std::vector<TypePanelUI> kinds;
  for (const auto& [kind, panel] : _mapper)
    kinds.push_back(kind);
  return kinds;
}

void ManagerUI::Show(TypePanelUI type, std::function<void()> callBack) {
  const cs::Ref<PanelBase>* registered = Find(type);
  if (!registered) {
    cs::log::Warn("{} not register", KindName(type));
    return;
  }
  if (PanelBase* panel = registered->get()) {
    panel->ActiveMe(std::move(callBack));
    return;
  }
  cs::log::Error("ManagerUI: {} is registered without a panel; set its panel in _panelDTOs",
                 KindName(type));
}

void ManagerUI::Hide(TypePanelUI type, std::function<void()> callBack) {
  const cs::Ref<PanelBase>* registered = Find(type);
  if (!registered) {
    cs::log::Warn("{}not register", KindName(type));
    return;
  }
  if (PanelBase* panel = registered->get()) {
    panel->DeActiveMe(std::move(callBack));
    return;
  }
  cs::log::Error("ManagerUI: {} is registered without a panel; set its panel in _panelDTOs",
                 KindName(type));
}

void ManagerUI::DisplayLevel(int level) {
  cs::Text* label = tmpLevel.get();
  if (!label) return;
  label->object().SetActive(true);
  label->text = "Level " + std::to_string(level);
}

std::string ManagerUI::FormatMoneyUnit(int64_t value) {
  if (value <= 999) return std::to_string(value);
  int64_t divisor = 1'000'000'000;
  const char* unit = "B";
  // The unit is chosen from the whole value before rounding, so a quotient that rounds up to 1000
  // keeps its smaller unit.
  if (value <= 999'999) {
    divisor = 1'000;
    unit = "K";
  } else if (value <= 999'999'999) {
    divisor = 1'000'000;
    unit = "M";
  }
  // Single precision on purpose: 12345 / 1000 is 12.3450003 as a float, so it rounds up.
  const float quotient = static_cast<float>(value) / static_cast<float>(divisor);
  // The rounding mode is shared floating-point state, so it is saved here and put back after
  // nearbyint.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);  // halves to even
  // Scaling by 100 leaves two decimals: 1125 gives 1.125, then 112.5, which rounds to the even 112
  // and prints as "1.12K".
  const double rounded = std::nearbyint(static_cast<double>(quotient) * 100.0) / 100.0;
  std::fesetround(mode);
  char buffer[32];
  const char* end = cs::ShortestChars(buffer, buffer + sizeof buffer, rounded);
  // The length comes from the returned end pointer, so the buffer needs no terminator.
  return std::string(buffer, static_cast<size_t>(end - buffer)) + unit;
}

void ManagerUI::RefreshLabels() {
  for (PanelDTO& entry : _panelDTOs)
    entry.name = std::string(KindName(entry.type));
}

bool ManagerUI::OnMessage(std::string_view method) {
  for (const auto& [kind, panel] : _mapper) {
    const std::string_view name = KindName(kind);
    // 5 is the length of "Show " and "Hide ". Comparing sizes first keeps substr(5) within range,
    // as it throws past the end; "Show PanelShop" has 9 + 5 = 14 characters.
    if (method.size() == name.size() + 5 && method.substr(5) == name) {
      if (method.starts_with("Show ")) {
        Show(kind);
        return true;
      }
      if (method.starts_with("Hide ")) {
        Hide(kind);
        return true;
      }
    }
  }
  if (method == "RefreshLabels") {
    RefreshLabels();
    return true;
  }
  return false;
}

std::span<const std::string_view> ManagerUI::commands() const {
  return commands_;
}

}  // namespace curveshot
