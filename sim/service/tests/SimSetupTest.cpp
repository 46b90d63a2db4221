// What lr51-sim's options make of its instruments, seen through the bus as the tools see
// them: every case the tools handle can be played, and the instruments are known for
// simulated ones by their serial numbers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/vbus/VirtualBusPlatform.h"
#include "sim/SimConfigFields.h"
#include "sim/service/SimSetup.h"
#include "sim/service/tests/ServiceFixture.h"

namespace lr51::vbus {
namespace {

class SimSetupTest : public ServiceFixture {
 protected:
  void Serve(const std::vector<std::string>& args) {
    const auto outcome = ParseSimCommandLine(args);
    ASSERT_TRUE(outcome.options) << outcome.error;
    SetUpInstruments(*outcome.options, sim_);
    StartService();
  }
  // The table a tool fills: FindDevices through the bus, then the configuration read.
  void Find(DeviceTable& table, int instruments = 1) {
    VirtualBusPlatform bus(socketPath_);
    ASSERT_EQ(FindDevices(bus, table), instruments);
  }
};

TEST_F(SimSetupTest, TheServicesInstrumentsHaveSerialNumbersNoRealOneHas) {
  Serve({"--instruments", "2"});
  DeviceTable table;
  Find(table, 2);
  EXPECT_EQ(table.entries[0].serialNumber, 0xFFFF0001u);
  EXPECT_EQ(table.entries[1].serialNumber, 0xFFFF0002u);
  ASSERT_EQ(ReadConfig(table), 65);
  EXPECT_EQ(table.config.serialNumber, 0xFFFF0001u);
}

// Gainpick's Set reads the configuration first: with every write refused it never got to
// the stage.
TEST_F(SimSetupTest, OnlyTheStageWriteCanBeRefused) {
  Serve({"--refuse", "stage"});
  DeviceTable table;
  Find(table);
  EXPECT_EQ(ReadConfig(table), 65);
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 1), kWriteFailed);
  EXPECT_TRUE(SetStartupAmplification(table, 1));
}

TEST_F(SimSetupTest, ACommandCanGoUnansweredOrAnInterfaceRefuseEveryWrite) {
  Serve({"--unanswered", "store-startup", "--refuse", "parameter"});
  DeviceTable table;
  Find(table);
  EXPECT_EQ(SetAmplification(table.entries[0].measurementHandle, 2), 2);
  EXPECT_EQ(ReadConfig(table), kWriteFailed);
  StopService();
  sim_.Instrument(0).SetRefuseWrites(SimInterface::kParameter, false);
  StartService();
  Find(table);
  EXPECT_EQ(ReadConfig(table), 65);
  // Written, and no answer within the read's bound.
  EXPECT_FALSE(SetStartupAmplification(table, 3));
  EXPECT_EQ(sim_.Instrument(0).WrittenTo(SimInterface::kParameter).back()[1], 0x02);
}

TEST_F(SimSetupTest, TheConfigurationAnswerIsGivenByFieldsOrByBytes) {
  Serve({"--config", "date=-1,material=3", "--config", "stage2=0"});
  DeviceTable table;
  Find(table);
  ASSERT_EQ(ReadConfig(table), 65);
  EXPECT_EQ(table.config.productionDate, -1);
  EXPECT_EQ(PhotodiodeMaterial(table.config.photodiode), 3u);
  EXPECT_EQ(table.config.stageCode[2], 0u);
  EXPECT_EQ(table.config.stageCode[3], 0x20u);  // the others as the instrument has them

  StopService();
  std::string hex;
  for (int i = 0; i < 65; ++i) hex += i == 13 ? "EE" : "00";
  sim_.Instrument(0).SetConfigAnswer(*ConfigAnswerFromHex(hex));
  StartService();
  Find(table);
  ASSERT_EQ(ReadConfig(table), 65);
  EXPECT_EQ(table.config.serialNumber, 0xEEu);
  EXPECT_EQ(table.config.stageCode[0], 0u);
}

TEST_F(SimSetupTest, AForeignDevicesArrivalIsAnnouncedAndListed) {
  Serve({});
  VirtualBusPlatform bus(socketPath_);
  auto arrivals = bus.WatchArrivals();
  ASSERT_NE(arrivals, nullptr);
  const auto options = ParseSimCommandLine({"--arrive-foreign", "046d:c52b"});
  ASSERT_TRUE(options.options && options.options->controlForeign);
  ASSERT_TRUE(SendControl(socketPath_, static_cast<std::uint8_t>(ControlOp::kForeignArrival), 0,
                          static_cast<std::int32_t>(*options.options->controlForeign)));
  std::vector<std::u16string> names;
  ASSERT_TRUE(CollectArrivals(*arrivals, names, 1));
  EXPECT_NE(names[0].find(u"VID_046D&PID_C52B"), std::u16string::npos);
  EXPECT_EQ(bus.ListInterfaces()->size(), 3u);
  DeviceTable table;
  EXPECT_EQ(FindDevices(bus, table), 1);
}

}  // namespace
}  // namespace lr51::vbus
