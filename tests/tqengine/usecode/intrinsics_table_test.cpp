/*
 * Pins the intrinsic table to a written list and checks the functions that read it. Walking the
 * table rebuilds the list as text, so a row added, dropped, renamed or reordered shows up as a
 * difference from kRows. The lookups by number are then held to the same rows: find gives the row
 * itself, name_of its name, and body_of the routine to run, following a shared row to the one it
 * names. The last tests go through call, which answers 0 and keeps a count for a number without a
 * routine, and through trace_line, which formats a call as text.
 */
#include "tqengine/src/usecode/intrinsics/table.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"

namespace {

// Every row as the scripts number and name them; the four the game has no
// routine for are marked.
constexpr std::string_view kRows =
    "000 TargetGump::target\n"
    "002 Item::touch\n"
    "003 Item::getX\n"
    "004 Item::getY\n"
    "005 Item::getZ\n"
    "006 Item::getCX\n"
    "007 Item::getCY\n"
    "008 Item::getCZ\n"
    "00c Item::getPoint\n"
    "00d Item::getShape\n"
    "00e Item::setShape\n"
    "00f Item::getFrame\n"
    "010 Item::setFrame\n"
    "011 Item::getQuality\n"
    "012 Item::getUnkEggType\n"
    "013 Item::getQuantity\n"
    "015 Item::getContainer\n"
    "016 Item::getRootContainer\n"
    "017 Item::getGlobNum (no body)\n"
    "018 Item::setGlobNum (no body)\n"
    "019 Item::getQ\n"
    "01a Item::setQ\n"
    "01b Item::setQuality\n"
    "01c Item::setUnkEggType (no body)\n"
    "01d Item::setQuantity\n"
    "01e Item::getFamily\n"
    "01f Item::getTypeFlag\n"
    "020 Item::getStatus\n"
    "021 Item::orStatus\n"
    "022 Item::andStatus\n"
    "023 Item::getFootpad\n"
    "025 Item::overlaps\n"
    "027 Item::isOn\n"
    "02b Item::ascend\n"
    "02c Item::getWeight\n"
    "02d Item::getWeightIncludingContents\n"
    "02e Item::getSurfaceWeight\n"
    "031 Item::legalCreateAtCoords\n"
    "032 Item::create\n"
    "033 Item::legalCreateAtPoint\n"
    "034 Item::legalCreateInCont\n"
    "035 Item::push\n"
    "036 Item::popToCoords\n"
    "037 Item::popToContainer\n"
    "038 Item::pop\n"
    "039 Item::popToEnd (runs 037)\n"
    "03a Item::destroy\n"
    "03b Container::removeContents (no body)\n"
    "03c Container::destroyContents\n"
    "03d Item::isExplosive\n"
    "03e Item::move\n"
    "040 Item::legalMoveToPoint\n"
    "041 Item::legalMoveToContainer\n"
    "042 Actor::isNPC\n"
    "044 Item::hurl\n"
    "045 Item::shoot\n"
    "046 Item::fall\n"
    "047 Item::grab\n"
    "049 Item::bark\n"
    "04a Item::ask\n"
    "04b Item::getSliderInput\n"
    "04c Item::openGump\n"
    "04d Item::closeGump\n"
    "050 Item::getMapArray\n"
    "051 Item::getNpcArray\n"
    "052 Item::setMapArray\n"
    "053 Item::receiveHit\n"
    "054 Item::explode\n"
    "055 Item::canReach\n"
    "056 Item::getRange\n"
    "058 Item::getDirToCoords\n"
    "059 Item::getDirFromCoords\n"
    "05a Item::getDirToItem\n"
    "05b Item::getDirFromItem\n"
    "05c Item::look\n"
    "05d Item::use\n"
    "061 Item::gotHit\n"
    "067 Item::enterFastArea\n"
    "06d Item::guardianBark\n"
    "06e Book::read\n"
    "06f Scroll::read\n"
    "070 Grave::read\n"
    "071 Plaque::read\n"
    "072 Egg::getEggXRange\n"
    "073 Egg::getEggYRange\n"
    "074 Egg::setEggXRange\n"
    "075 Egg::setEggYRange\n"
    "076 Egg::getEggId (runs 050)\n"
    "077 Egg::setEggId (runs 052)\n"
    "079 MonsterEgg::hatch\n"
    "07a MonsterEgg::getMonId\n"
    "080 Actor::isBusy\n"
    "081 Actor::areEnemiesNear\n"
    "082 Actor::isInCombat\n"
    "083 Actor::setInCombat\n"
    "084 Actor::clrInCombat\n"
    "085 Actor::setTarget\n"
    "086 Actor::getTarget\n"
    "087 Actor::setAlignment\n"
    "088 Actor::getAlignment\n"
    "089 Actor::setEnemyAlignment\n"
    "08a Actor::getEnemyAlignment\n"
    "08b Actor::isEnemy\n"
    "08c Actor::isDead\n"
    "08d Actor::setDead\n"
    "08e Actor::clrDead\n"
    "08f Actor::isImmortal\n"
    "090 Actor::setImmortal\n"
    "091 Actor::clrImmortal\n"
    "092 Actor::isWithstandDeath\n"
    "093 Actor::setWithstandDeath\n"
    "094 Actor::clrWithstandDeath\n"
    "095 Actor::isFeignDeath\n"
    "096 Actor::setFeignDeath\n"
    "097 Actor::clrFeignDeath\n"
    "09c Actor::getDir\n"
    "09d Actor::getMap\n"
    "09e Actor::teleport\n"
    "09f Actor::doAnim\n"
    "0a0 Actor::getLastAnimSet\n"
    "0a1 Actor::pathfindToPoint\n"
    "0a2 Actor::pathfindToItem\n"
    "0a3 Actor::getStr\n"
    "0a4 Actor::getInt\n"
    "0a5 Actor::getDex\n"
    "0a6 Actor::getHp\n"
    "0a7 Actor::getMana\n"
    "0a8 Actor::setStr\n"
    "0a9 Actor::setInt\n"
    "0aa Actor::setDex\n"
    "0ab Actor::setHp\n"
    "0ac Actor::setMana\n"
    "0ad Actor::createActor\n"
    "0ae Actor::setActivity\n"
    "0af Actor::setAirWalkEnabled\n"
    "0b0 Actor::getAirWalkEnabled\n"
    "0b1 Actor::schedule\n"
    "0b2 Actor::getEquip\n"
    "0b3 Actor::setEquip\n"
    "0b4 TalvexQEngine::closeItemGumps\n"
    "0b5 Camera::scrollTo\n"
    "0b6 random\n"
    "0b7 rndRange\n"
    "0b8 GrantPeaceProcess::castGrantPeace\n"
    "0b9 numToStr\n"
    "0bb MusicProcess::playMusic\n"
    "0bc MainActor::getName\n"
    "0bd Item::igniteChaos\n"
    "0be Camera::setCenterOn\n"
    "0bf Camera::moveTo\n"
    "0c6 Camera::startQuake\n"
    "0c7 Camera::stopQuake\n"
    "0c8 InverterProcess::invertScreen\n"
    "0ca Kernel::getNumProcesses\n"
    "0cb Kernel::resetRef\n"
    "0cc MainActor::teleportToEgg\n"
    "0cd Kernel::resetRef (runs 0cb)\n"
    "0cf getAvatarInStasis\n"
    "0d0 setAvatarInStasis\n"
    "0d1 Item::getEtherealTop\n"
    "0d2 getCurrentTimerTick\n"
    "0d4 CurrentMap::canExistAt\n"
    "0d5 SpriteProcess::createSprite\n"
    "0d6 SpriteProcess::createSprite(repeats) (runs 0d5)\n"
    "0d7 getFamilyOfType\n"
    "0d8 getGameHours\n"
    "0d9 getTimeInMinutes\n"
    "0da getTimeInSeconds\n"
    "0db setTimeInGameHours\n"
    "0de PaletteFader::fadeToBlack\n"
    "0df PaletteFader::fadeFromBlack\n"
    "0e0 PaletteFader::fadeToPaletteTransform\n"
    "0e1 PaletteFader::lightningBolt\n"
    "0e2 PaletteFader::fadeToWhite\n"
    "0e3 PaletteFader::fadeFromWhite\n"
    "0e4 Game::playEndgame\n"
    "0e5 HealProcess::feedAvatar\n"
    "0e6 MainActor::accumulateStrength\n"
    "0e7 MainActor::accumulateIntelligence\n"
    "0e8 MainActor::accumulateDexterity\n"
    "0e9 MainActor::clrAvatarInCombat\n"
    "0ea MainActor::setAvatarInCombat\n"
    "0eb MainActor::isAvatarInCombat\n"
    "0ec AudioProcess::playSFX\n"
    "0ed AudioProcess::playSFX(priority) (runs 0ec)\n"
    "0ee AudioProcess::playSFX(item)\n"
    "0f1 AudioProcess::playAmbientSFX\n"
    "0f2 AudioProcess::isSFXPlaying\n"
    "0f3 AudioProcess::setVolumeSFX\n"
    "0f4 AudioProcess::stopSFX\n"
    "0f5 AudioProcess::stopSFX(item)\n"
    "0f8 MusicProcess::stopMusic\n"
    "0fb FireballProcess::VelasBalls\n"
    "0fc avatarCanCheat\n"
    "0fd makeAvatarACheater (runs 002)\n"
    "0fe true\n";

TEST(IntrinsicTable, HoldsEveryRowInNumberOrderWithItsName) {
  std::string rows;
  // The loop takes rows by reference because the find check below compares addresses; a copy would
  // never match.
  for (const IntrinsicEntry& row : intrinsics::table()) {
    // Numbers are padded to three hex digits, so row 0x39, which shares the routine of 0x37,
    // becomes "039 Item::popToEnd (runs 037)". The text must match kRows to the character,
    // including the space before each mark.
    rows += fmt::format("{:03x} {}{}{}\n", row.number, row.name, row.bodiless ? " (no body)" : "",
                        row.shares ? fmt::format(" (runs {:03x})", *row.shares) : "");
    // Bodiless rows have none, and a row that shares a routine runs the
    // earlier row's.
    if (row.bodiless || row.shares) {
      EXPECT_EQ(row.body, nullptr) << row.name;
    }
    // A shared routine is the earlier row's own, so one lookup finds it.
    if (row.shares) {
      // The lookup is asserted before it is used, since the next checks read through the pointer.
      const IntrinsicEntry* runs = intrinsics::find(*row.shares);
      ASSERT_NE(runs, nullptr) << row.name;
      // Sharing goes one step deep: the row named must have its own routine. If 0xCD named a row
      // that itself shared, a single lookup would end on a null body.
      EXPECT_FALSE(runs->shares) << row.name;
      // body_of does the following that row.body does not: for 0xFD the row's own body is null,
      // while body_of gives the routine of row 0x002.
      EXPECT_EQ(intrinsics::body_of(row.number), runs->body) << row.name;
    }
    // Address equality means find returns the table's own row. It also rules out duplicates, since
    // two rows with one number could not both be what find returns.
    EXPECT_EQ(intrinsics::find(row.number), &row) << row.name;
  }
  // The count repeats what the text comparison covers, but its failure message is two numbers
  // instead of two long listings. A new row needs both this number and kRows changed.
  EXPECT_EQ(intrinsics::table().size(), 196u);
  EXPECT_EQ(rows, kRows);
}

TEST(IntrinsicTable, NamesOnlyTheNumbersItHolds) {
  // A bodiless row still has a name; only its routine is absent.
  EXPECT_EQ(intrinsics::name_of(0x017), "Item::getGlobNum");
  EXPECT_EQ(intrinsics::name_of(0x000), "TargetGump::target");
  EXPECT_EQ(intrinsics::name_of(0x0FE), "true");
  // 0x001 and 0x009 fall in gaps between rows, and 0x0FF is one past the last row, 0x0FE. 0x100
  // would find row 0x000 if the number were cut to eight bits, and 0xFFFF is the largest number
  // the type can hold.
  for (const std::uint16_t missing : {0x001, 0x009, 0x0FF, 0x100, 0xFFFF}) {
    EXPECT_EQ(intrinsics::name_of(missing), std::nullopt) << missing;
    EXPECT_EQ(intrinsics::find(missing), nullptr) << missing;
  }
}

// Numbers without a row and bodiless rows are counted; a row that has a
// routine, even one that changes nothing, is not.
TEST(IntrinsicTable, CallsWithoutARoutineAreCountedAndAnswerZero) {
  UsecodeVm machine;
  ProcessStack stack;
  const UsecodeFile archive;
  uctest::FakeHost host;
  // Three bytes make one whole word and half of another, so the routines that do run here must
  // also cope with arguments of an odd length.
  const std::uint8_t args[] = {1, 2, 3};
  // The second round shows that the counter adds up; a mere mark that the number was seen would
  // stay at 1.
  for (int round = 0; round < 2; ++round) {
    // 0x001 and 0x0FF have no row, and 0x017 and 0x01C are bodiless. 0x002 has a routine, and
    // 0x0FD reaches that same routine by sharing.
    for (const std::uint16_t number : {0x001, 0x017, 0x0FF, 0x0FD, 0x002, 0x01C}) {
      EXPECT_EQ(intrinsics::call(machine, 1, stack, number, args, archive, host), 0);
    }
  }
  // The whole map is compared, so an entry for 0x002 or 0x0FD would fail the test just as a wrong
  // count would. The result alone could not tell them apart, as all six numbers answer 0.
  const std::map<std::uint16_t, std::uint32_t> want = {
      {0x001, 2}, {0x017, 2}, {0x01C, 2}, {0x0FF, 2}};
  EXPECT_EQ(machine.missing_intrinsics, want);
}

// Only the four rows the game has no routine for lack one; every other row
// runs something, its own or an earlier row's.
TEST(IntrinsicTable, OnlyTheFourBodilessRowsLackARoutine) {
  std::vector<std::uint16_t> without;
  for (const IntrinsicEntry& row : intrinsics::table()) {
    // Asking body_of and not row.body matters: the seven rows that share a routine have a null
    // body of their own and would be listed here too.
    if (intrinsics::body_of(row.number) == nullptr) without.push_back(row.number);
  }
  // The numbers come out in table order, which is ascending, so the vector can be compared without
  // sorting.
  EXPECT_EQ(without, (std::vector<std::uint16_t>{0x017, 0x018, 0x01C, 0x03B}));
}

TEST(IntrinsicTable, TraceLinesNameTheRowAndShowTheBytes) {
  const std::uint8_t args[] = {0x0B, 0xA0};
  // Argument bytes are printed singly in the order they are stored, so the word 0xA00B reads "0b,
  // a0". The result is signed decimal, unlike the hex number and bytes.
  EXPECT_EQ(intrinsics::trace_line(3, 0x0B6, args, -2), "[3] calli 0x0b6 random [0b, a0] -> -2");
  // A number without a row prints "?" for its name, and an empty argument list keeps its brackets,
  // so the line has the same shape for every call.
  EXPECT_EQ(intrinsics::trace_line(4, 0x001, {}, 0), "[4] calli 0x001 ? [] -> 0");
}

}  // namespace
