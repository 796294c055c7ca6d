#pragma once
// The small vocabulary the game's components share: tags, level status, enemy and obstacle
// kinds, hit zones, HUD modes, game states and settings toggles. The numbers are part of the
// saved and authored data (templates write the names, the code compares the numbers): never
// renumber a member.

#include <cstdint>
#include <string_view>

#include "engine/core/field.h"

namespace curveshot {

/// Tags that authored objects carry. Only the tag *text* is compared (exactly,
/// case-sensitively), through TagName/HasTag.
enum class ETagName : int32_t {
  Player = 0,
  Bullet = 1,
  Enemy = 2,
  Hostage = 3,
  Obstacle = 4,
  TargetExplosion = 5,
  Explosion = 6,
};

/// The level being played: won, lost or still going.
enum class EStatusLevel : int32_t { DOING = 0, DONE = 1, FAIL = 2 };

enum class EEnemy : int32_t { NORMAL = 0, BOSS = 1 };

enum class EObstacle : int32_t { DRUM_BLAST = 0, BALL = 1, WALL = 2 };

/// Which way a swinging obstacle turns first.
enum class EDir : int32_t { LEFT = 0, RIGHT = 1 };

/// Which hit zone of an enemy a collider is.
enum class EComponentCollider : int32_t { CHEST = 0, HAND_LEFT = 1, HAND_RIGHT = 2 };

/// Why a level was lost, for the lose card. Not saved or authored; NONE until the level fails.
enum class EFailReason : int32_t { NONE = 0, ENEMY_REACHED = 1, HOSTAGE_HIT = 2, OUT_OF_SHOTS = 3 };

/// Layout of the gameplay HUD.
enum class EUIGameplayType : int32_t { MAIN_MENU = 0, NORMAL_BATTLE = 1, BOSS_BATTLE = 2 };

/// The coarse game state; Pause and Finish are never entered.
enum class TypeStateGame : int32_t {
  None = 0,
  Lobby = 1,
  Playing = 2,
  GameOver = 3,
  GameWin = 4,
  Pause = 5,
  Finish = 6,
};

/// Which saved flag a sliding settings toggle drives.
enum class TypeToogle : int32_t { ToogleSound = 0, ToogleHapic = 1 };

/// The tag text of a member: its name ("Bullet").
std::string_view TagName(ETagName tag);
/// True when `tagText` is exactly the member's name; "bullet" is not "Bullet".
bool HasTag(std::string_view tagText, ETagName tag);

/// The names for status lines and dumps ("DOING", "NORMAL_BATTLE").
std::string_view ToString(EStatusLevel status);
std::string_view ToString(EUIGameplayType mode);
std::string_view ToString(EFailReason reason);

/// Named tuning values kept from the original data model. No behaviour reads them; the numbers
/// that behaviour uses live with the components that use them.
/// Shots a stage may allow (0 = unlimited). The HUD shows one icon per shot, so a level file
/// asking for more is refused when it loads.
inline constexpr cs::FieldLimits kShotLimits{0, 99};

struct ConfigVariables {
  static constexpr float TIME_AUTO_DESTROY_BRUSH = 3.0f;
  static constexpr float TIME_AUTO_DESTROY_PAC = 1.0f;
  static constexpr float TIME_BATTLE = 2.5f;
  static constexpr float TIME_BATTLE_BOSS = 6.0f;
  static constexpr float TIME_DESTROY = 2.0f;
  static constexpr float TIME_WAITING_NEXT_LEVEL = 2.0f;
  static constexpr float POS_Y_OFFSET = 0.4f;
  static constexpr float LIMIT_X = 1.8f;
  static constexpr int32_t MIN_CREATE = 2;
  static constexpr int32_t MAX_CREATE = 4;
  static constexpr int32_t MIN_CREATE_PORTAL = 2;
  static constexpr int32_t MAX_CREATE_PORTAL = 5;
  static constexpr int32_t MIN_RANDOM_HP_BOSS = 2;
  static constexpr int32_t MAX_RANDOM_HP_BOSS = 4;
  static constexpr int32_t MAX_SHOW_CROW = 30;
  static constexpr float TIME_DIE = 0.25f;
  static constexpr int32_t MAX_DIE = 8;
  static constexpr float TIME_PER_DESTROY = 1.0f;
  static constexpr float DISTANCE_TO_MERGE_PLAYER = 0.5f;
  static constexpr std::string_view LEVEL_OLD = "LEVEL_OLD";
};

/// A second holder with one static, writable value; nothing reads it.
struct ConfigVarialbes {
  static inline float TIME_JUMP_NEXT_BLOCK = 0.5f;
};

}  // namespace curveshot

// Names for template files and dumps.
template <>
struct cs::EnumTraits<curveshot::ETagName> {
  static constexpr EnumEntry kEntries[] = {{"Player", 0},   {"Bullet", 1},   {"Enemy", 2},
                                           {"Hostage", 3},  {"Obstacle", 4}, {"TargetExplosion", 5},
                                           {"Explosion", 6}};
};
template <>
struct cs::EnumTraits<curveshot::EStatusLevel> {
  static constexpr EnumEntry kEntries[] = {{"DOING", 0}, {"DONE", 1}, {"FAIL", 2}};
};
template <>
struct cs::EnumTraits<curveshot::EEnemy> {
  static constexpr EnumEntry kEntries[] = {{"NORMAL", 0}, {"BOSS", 1}};
};
template <>
struct cs::EnumTraits<curveshot::EObstacle> {
  static constexpr EnumEntry kEntries[] = {{"DRUM_BLAST", 0}, {"BALL", 1}, {"WALL", 2}};
};
template <>
struct cs::EnumTraits<curveshot::EDir> {
  static constexpr EnumEntry kEntries[] = {{"LEFT", 0}, {"RIGHT", 1}};
};
template <>
struct cs::EnumTraits<curveshot::EComponentCollider> {
  static constexpr EnumEntry kEntries[] = {{"CHEST", 0}, {"HAND_LEFT", 1}, {"HAND_RIGHT", 2}};
};
template <>
struct cs::EnumTraits<curveshot::EUIGameplayType> {
  static constexpr EnumEntry kEntries[] = {
      {"MAIN_MENU", 0}, {"NORMAL_BATTLE", 1}, {"BOSS_BATTLE", 2}};
};
template <>
struct cs::EnumTraits<curveshot::EFailReason> {
  static constexpr EnumEntry kEntries[] = {
      {"NONE", 0}, {"ENEMY_REACHED", 1}, {"HOSTAGE_HIT", 2}, {"OUT_OF_SHOTS", 3}};
};
template <>
struct cs::EnumTraits<curveshot::TypeStateGame> {
  static constexpr EnumEntry kEntries[] = {{"None", 0},     {"Lobby", 1},   {"Playing", 2},
                                           {"GameOver", 3}, {"GameWin", 4}, {"Pause", 5},
                                           {"Finish", 6}};
};
template <>
struct cs::EnumTraits<curveshot::TypeToogle> {
  static constexpr EnumEntry kEntries[] = {{"ToogleSound", 0}, {"ToogleHapic", 1}};
};
