// The host game's roster record: one 397-byte `player` record of player.lst,
// and the in-memory form `on_line_player`. The door reads only `name` and
// `bbs_name`; every other field is the game's own and is never interpreted.
//
// Every field in the file is a fixed-width text field (text up to the first
// NUL, or the whole field). Fields that are numbers in memory hold the
// number as text in the file. Records stand back to back, no header.
//
//   offset width field              in memory
//        0     5 on_now             int16
//        5    31 name               text[31]
//       36    37 bbs_name           text[37]
//       73     5 living             int16
//       78    31 killer             text[31]
//      109     5 location           int16
//      114    11 lifepoints         int32
//      125    11 lifepointsttl      int32
//      136    21 weapon             text[21]
//      157    11 weapon_energy      uint32
//      168     5 weapon_strength    int16
//      173    11 max_packs          uint32
//      184     5 weapon_status      int16
//      189    11 weapon_cost        uint32
//      200    21 armor              text[21]
//      221    11 armor_strength     uint32
//      232     5 armor_status       int16
//      237    11 armor_cost         uint32
//      248    11 credits            uint32
//      259    11 bank_credit        uint32
//      270     5 pod                int16
//      275     5 ship               int16
//      280    31 ship_name          text[31]
//      311     5 ship_type          int16
//      316     5 mt                 int16
//      321     5 arkon_bomb         int16
//      326     5 level              int16
//      331    11 experience         uint32
//      342     5 kills              int16
//      347     5 droids             int16
//      352     5 passkey            int16
//      357     5 on_off             int16
//      362     5 sickbay_closed     int16
//      367     5 bank_closed        int16
//      372     5 pickpocket         int16
//      377     5 tipcnt             int16
//      382     5 owns               int16
//      387     5 fights             int16
//      392     5 last_played        int16
#ifndef ZBX_DATA_PLAYER_RECORD_H_
#define ZBX_DATA_PLAYER_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The caller's record. Text fields have the file's widths.
struct on_line_player {
  std::int16_t on_now;
  char name[31];
  char bbs_name[37];
  std::int16_t living;
  char killer[31];
  std::int16_t location;
  std::int32_t lifepoints;
  std::int32_t lifepointsttl;
  char weapon[21];
  std::uint32_t weapon_energy;
  std::int16_t weapon_strength;
  std::uint32_t max_packs;
  std::int16_t weapon_status;
  std::uint32_t weapon_cost;
  char armor[21];
  std::uint32_t armor_strength;
  std::int16_t armor_status;
  std::uint32_t armor_cost;
  std::uint32_t credits;
  std::uint32_t bank_credit;
  std::int16_t pod;
  std::int16_t ship;
  char ship_name[31];
  std::int16_t ship_type;
  std::int16_t mt;
  std::int16_t arkon_bomb;
  std::int16_t level;
  std::uint32_t experience;
  std::int16_t kills;
  std::int16_t droids;
  std::int16_t passkey;
  std::int16_t on_off;
  std::int16_t sickbay_closed;
  std::int16_t bank_closed;
  std::int16_t pickpocket;
  std::int16_t tipcnt;
  std::int16_t owns;
  std::int16_t fights;
  std::int16_t last_played;
};

// `current` and `playerfound` are declared in data/globals.h.

namespace player_record {

enum class FieldKind { kText, kNumber };

struct Field {
  std::string_view name;
  int offset;
  int width;
  FieldKind kind;
};

inline constexpr int kRecordSize = 397;

// The layout above, in file order.
inline constexpr std::array<Field, 39> kFields = {{
    {"on_now", 0, 5, FieldKind::kNumber},
    {"name", 5, 31, FieldKind::kText},
    {"bbs_name", 36, 37, FieldKind::kText},
    {"living", 73, 5, FieldKind::kNumber},
    {"killer", 78, 31, FieldKind::kText},
    {"location", 109, 5, FieldKind::kNumber},
    {"lifepoints", 114, 11, FieldKind::kNumber},
    {"lifepointsttl", 125, 11, FieldKind::kNumber},
    {"weapon", 136, 21, FieldKind::kText},
    {"weapon_energy", 157, 11, FieldKind::kNumber},
    {"weapon_strength", 168, 5, FieldKind::kNumber},
    {"max_packs", 173, 11, FieldKind::kNumber},
    {"weapon_status", 184, 5, FieldKind::kNumber},
    {"weapon_cost", 189, 11, FieldKind::kNumber},
    {"armor", 200, 21, FieldKind::kText},
    {"armor_strength", 221, 11, FieldKind::kNumber},
    {"armor_status", 232, 5, FieldKind::kNumber},
    {"armor_cost", 237, 11, FieldKind::kNumber},
    {"credits", 248, 11, FieldKind::kNumber},
    {"bank_credit", 259, 11, FieldKind::kNumber},
    {"pod", 270, 5, FieldKind::kNumber},
    {"ship", 275, 5, FieldKind::kNumber},
    {"ship_name", 280, 31, FieldKind::kText},
    {"ship_type", 311, 5, FieldKind::kNumber},
    {"mt", 316, 5, FieldKind::kNumber},
    {"arkon_bomb", 321, 5, FieldKind::kNumber},
    {"level", 326, 5, FieldKind::kNumber},
    {"experience", 331, 11, FieldKind::kNumber},
    {"kills", 342, 5, FieldKind::kNumber},
    {"droids", 347, 5, FieldKind::kNumber},
    {"passkey", 352, 5, FieldKind::kNumber},
    {"on_off", 357, 5, FieldKind::kNumber},
    {"sickbay_closed", 362, 5, FieldKind::kNumber},
    {"bank_closed", 367, 5, FieldKind::kNumber},
    {"pickpocket", 372, 5, FieldKind::kNumber},
    {"tipcnt", 377, 5, FieldKind::kNumber},
    {"owns", 382, 5, FieldKind::kNumber},
    {"fights", 387, 5, FieldKind::kNumber},
    {"last_played", 392, 5, FieldKind::kNumber},
}};

inline constexpr int kNameOffset = 5;
inline constexpr int kNameWidth = 31;
inline constexpr int kBbsNameOffset = 36;
inline constexpr int kBbsNameWidth = 37;

// The fields tile the record: each starts where the previous one ends.
constexpr bool FieldsTileRecord() {
  int next = 0;
  for (const Field& field : kFields) {
    if (field.offset != next) return false;
    next += field.width;
  }
  return next == kRecordSize;
}
static_assert(FieldsTileRecord(), "player record fields must tile 397 bytes");
static_assert(kFields[1].offset == kNameOffset &&
              kFields[1].width == kNameWidth);
static_assert(kFields[2].offset == kBbsNameOffset &&
              kFields[2].width == kBbsNameWidth);
static_assert(sizeof(on_line_player::name) == kNameWidth);
static_assert(sizeof(on_line_player::bbs_name) == kBbsNameWidth);

// The text of `name` / `bbs_name` in one whole record.
// REQUIRES: record.size() >= kRecordSize.
std::string_view Name(std::span<const std::byte> record);
std::string_view BbsName(std::span<const std::byte> record);

}  // namespace player_record

#endif  // ZBX_DATA_PLAYER_RECORD_H_
