#pragma once
// PoolController: ready-made, inactive copies of templates by kind, handed out placed and
// activated instead of being created and destroyed during play.
//
// - Creation: for each entry of _poolObjects in order, initCreate copies (none if negative)
//   are made at the origin, deactivated and parented under the pool. The first entry of a kind
//   serves it; a later entry of the same kind still gets its copies but is never used.
// - A copy is free while its own active flag is off (an active copy under an inactive parent is
//   in use). Users give a copy back by deactivating it.
// - Hand-out walks the kind's copies in order of creation and reuses the first free one; with
//   none free it makes one more copy and warns "INIT POOL INSTACE = <kind>". The pool grows by
//   one each time it runs dry and never shrinks; it never destroys its copies.
// - A kind with no entry has no answer: the hand-out logs an error and returns nullptr.
// - Copies destroyed elsewhere are skipped (they read as null), never touched.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/field.h"
#include "engine/core/math.h"
#include "game/services/singleton.h"

namespace curveshot {

enum class TypePool : int32_t { miniball = 0 };

}  // namespace curveshot

template <>
struct cs::EnumTraits<curveshot::TypePool> {
  static constexpr EnumEntry kEntries[] = {{"miniball", 0}};
};

namespace curveshot {

/// One authored entry of the pool.
struct PoolObject {
  std::string name;  ///< label = the kind's name; not authored (see RefreshLabels)
  TypePool typePool = TypePool::miniball;  ///< the kind this entry serves
  int32_t initCreate = 5;                  ///< copies made in advance [Limit: <= 0 makes none]
  cs::TemplateRef objectPool;              ///< what is copied
  std::vector<cs::Ref<cs::SceneObject>> lstObjectWasPool;  ///< every copy so far, in order

  /// A new entry with the authored values of `_pool`, no copies and no label.
  static PoolObject instance(const PoolObject& _pool);

  void DescribeFields(cs::FieldVisitor& v) {
    Field(v, "typePool", typePool);
    Field(v, "initCreate", initCreate, {-2147483648.0, 1000});
    Field(v, "objectPool", objectPool);
  }
};

class PoolController : public Singleton<PoolController> {
 public:
  CS_COMPONENT(PoolController)

  std::vector<PoolObject> _poolObjects;  ///< the authored entries, in order

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

  /// An active copy of the kind at `pos` with rotation `quater`; nullptr for a kind with no
  /// entry (logged).
  cs::SceneObject* GetObjectByType(TypePool _typePool, const cs::Vec3& pos, const cs::Quat& quater);
  /// Deactivates every copy of the kind.
  void HidePool(TypePool typePool);
  /// Deactivates every copy of every entry (a game reload).
  void HideAllPool();
  /// `init` true skips the reuse of free copies and always makes a new one.
  cs::SceneObject* GetObjectByTypePrivate(TypePool typePool, const cs::Vec3& pos,
                                          const cs::Quat& quater, bool init);
  /// Sets each entry's label to its kind's name (an authoring step; the game never needs it).
  void RefreshLabels();

  /// The entry serving `type`, or nullptr.
  PoolObject* EntryOf(TypePool type);

 protected:
  void OnCreated() override;

 private:
  cs::SceneObject* MakeCopy(PoolObject& entry);

  /// kind → index in _poolObjects of the entry that serves it.
  std::vector<std::pair<TypePool, size_t>> _mapper;
};

}  // namespace curveshot
