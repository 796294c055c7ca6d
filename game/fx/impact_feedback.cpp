/*
 * Routes an impact from the static Play through the current instance to Show, which picks a tuning
 * vector and feeds it to the screen feedback. Target chooses the receiver for impacts and for the
 * reduced motion state, so an override redirects both together. The saved setting is read at
 * creation; later changes arrive through SetReducedMotion, and saving is a separate call.
 */
#include "game/fx/impact_feedback.h"

#include "engine/core/world.h"
#include "engine/render/screen_feedback.h"
#include "engine/store/store_system.h"
#include "game/services/saved_keys.h"

namespace curveshot {

namespace {
// The first one created; a destroyed one reads as null, so a later one takes over.
cs::Ref<ImpactFeedback> g_instance;
}  // namespace

bool LoadReducedMotion(cs::World& world) {
  const cs::KeyValueStore* store = cs::StoreSystem::Of(world);
  return store && store->GetInt(saved_keys::kReducedMotion, 0) == 1;
}

void SaveReducedMotion(cs::World& world, bool on) {
  if (cs::KeyValueStore* store = cs::StoreSystem::Of(world))
    store->SetInt(saved_keys::kReducedMotion, on ? 1 : 0);
}

ImpactFeedback* ImpactFeedback::Instance() {
  return g_instance.get();
}

void ImpactFeedback::Play(EImpact impact) {
  if (ImpactFeedback* feedback = Instance()) feedback->Show(impact);
}

void ImpactFeedback::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "v4_Kill", v4_Kill);
  Field(v, "v4_Blast", v4_Blast);
  Field(v, "v4_BossDie", v4_BossDie);
}

void ImpactFeedback::OnCreated() {
  if (!g_instance) g_instance = this;
  SetReducedMotion(LoadReducedMotion(world()));
}

cs::ScreenFeedback* ImpactFeedback::Target() const {
  return override_ ? override_ : cs::ScreenFeedback::Of(world());
}

const cs::Vec4& ImpactFeedback::TuningOf(EImpact impact) const {
  switch (impact) {
    case EImpact::BLAST:
      return v4_Blast;
    case EImpact::BOSS_DIE:
      return v4_BossDie;
    // KILL shares the return after the switch, so a value outside the enum also gets the kill
    // tuning.
    case EImpact::KILL:
      break;
  }
  return v4_Kill;
}

void ImpactFeedback::Show(EImpact impact) {
  cs::ScreenFeedback* feedback = Target();
  if (reducedMotion_ || !feedback) return;
  const cs::Vec4& t = TuningOf(impact);
  // A kill with the default tuning becomes AddShake(10, 0.1) and AddFlash(0.08, 0.08).
  feedback->AddShake(t.x, t.y);
  feedback->AddFlash(t.z, t.w);
}

void ImpactFeedback::UseFeedback(cs::ScreenFeedback* feedback) {
  override_ = feedback;
  // Applies the current setting to the new target, whose enabled state may differ; the previous
  // target keeps the state it had.
  SetReducedMotion(reducedMotion_);
}

void ImpactFeedback::SetReducedMotion(bool on) {
  reducedMotion_ = on;
  if (cs::ScreenFeedback* feedback = Target()) feedback->SetEnabled(!on);
}

}  // namespace curveshot
