#pragma once
// UIAllGame: loads a scene behind a full-screen cover (the game's reload).
//
// LoadScene(id), all on scaled time with the default easing, started in one call:
//   0 s    the cover is activated and fades in (alpha → 1 over 0.5 s);
//          the scene starts loading asynchronously (the swap happens a few frames later);
//   1.5 s  the cover fades out (alpha → 0 over 0.5 s);
//   2 s    the cover is deactivated.
// The timeline does not wait for the load. The cover survives the swap only when this
// singleton does (kept across scene loads unless m_IsNeedDestroy): put it on a top-level object
// with its own canvas above the game's.

#include "engine/core/handle.h"
#include "game/services/singleton.h"

namespace cs {
class UiImage;
}

namespace curveshot {

class UIAllGame : public Singleton<UIAllGame> {
 public:
  CS_COMPONENT(UIAllGame)

  cs::Ref<cs::UiImage> _loadingScene;  ///< the cover; authored

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Loads the scene with index `id` of the scene list behind the cover.
  void LoadScene(int id);
};

}  // namespace curveshot
