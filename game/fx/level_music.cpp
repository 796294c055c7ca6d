/*
 * Gives the sound manager this level's clip on the first frame, setting BG before PlayBG because
 * PlayBG reads it.
 */
#include "game/fx/level_music.h"

#include "game/fx/sound_manager.h"

namespace curveshot {

void LevelMusic::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "clip", clip);
}

void LevelMusic::OnFirstFrame() {
  SoundManager* sound = SoundManager::Instance();
  if (!sound || clip.name.empty()) return;
  sound->BG = clip;
  sound->PlayBG();
}

}  // namespace curveshot
