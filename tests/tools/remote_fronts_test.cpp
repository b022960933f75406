// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <stdexcept>

#include "tools/remote/dmx_personality.h"
#include "tools/remote/home_assistant.h"
#include "tools/remote/mqtt_url.h"

namespace velmo::remote {
namespace {

using Levels = std::vector<std::uint8_t>;
using Commands = std::vector<Command>;

TEST(RemoteFrontsTest, OnlyADeskLevelThatCrossesItsThresholdsBecomesACommand) {
  const struct {
    Levels levels;
    Commands commands;
  } frames[] = {
      // one desk, frame after frame
      {{0, 0, 255}, {LineCommand{1, false}, LineCommand{2, false}, LineCommand{3, true}}},
      {{0, 0, 255}, {}},
      {{128, 110, 100}, {LineCommand{1, true}}},  // 100 and up keeps a line as it was
      {{127, 130, 99}, {LineCommand{2, true}, LineCommand{3, false}}},
      {{101, 129, 105}, {}},
      {{115, 0, 0, 0, 0, 0, 0, 0, 40},
       {LineCommand{2, false}, LineCommand{4, false}, LineCommand{5, false}, LineCommand{6, false},
        LineCommand{7, false}, LineCommand{8, false}, ChaserCommand{1}}},
      {{115, 0, 0, 0, 0, 0, 0, 0, 63}, {}},
      {{115, 0, 0, 0, 0, 0, 0, 0, 127}, {ChaserCommand{3}}},
      {{115, 0, 0, 0, 0, 0, 0, 0, 200}, {}},  // left as it is
      {{115, 0, 0, 0, 0, 0, 0, 0, 96}, {ChaserCommand{3}}},
      {{115, 0, 0, 0, 0, 0, 0, 0, 31}, {ChaserCommand{0}}},
      {{}, {}},
  };
  DmxPersonality desk;
  for (const auto& frame : frames) EXPECT_EQ(desk.take(frame.levels), frame.commands);
  desk.forget(LineCommand{1, true});
  desk.forget(ChaserCommand{});
  EXPECT_EQ(desk.take({{115, 0, 0, 0, 0, 0, 0, 0, 31}}), (Commands{ChaserCommand{0}}));
  desk.forgetLines();
  EXPECT_EQ(desk.take({{0}}), (Commands{LineCommand{1, false}}));
}

TEST(RemoteFrontsTest, ASwitchIsNamedByItsActivateCaptionWithoutTheWord) {
  const std::vector<std::string> captions = {
      "Aktiver vifte 1", "Deaktiver vifte 1", "AKTIVER", "", "Lys  aktiver ute", "",
      "Aktivere lys"};
  const std::pair<unsigned, std::string> cases[] = {
      {1, "vifte 1"}, {2, "Line 2"}, {3, "Lys ute"}, {4, "Aktivere lys"}, {8, "Line 8"}};
  for (const auto& [line, name] : cases) EXPECT_EQ(lineEntityName(line, captions), name);
}

QJsonObject json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

TEST(RemoteFrontsTest, TheDeviceIsAnnouncedOnceWhole) {
  HomeAssistantDevice device({"Pi.Local", "ola:1:1@9010", "1.1", "homeassistant"});
  EXPECT_EQ(device.nodeId(), "velmo_pi_2elocal_20ola_3a1_3a1_409010");
  RemoteState view{
      true, true, 7, 0b101, {"Aktiver vifte 1"}, {{0, "Deaktiver"}, {1, "Løpelys 1"}, {7, "Mine"}}};
  const auto messages = device.announce(view);
  ASSERT_EQ(messages.size(), 9u + 2 + 9 + 1);
  std::set<QString> ids;
  for (std::size_t i = 0; i < 9; ++i) {
    const QJsonObject config = json(messages[i].payload);
    ids.insert(config["unique_id"].toString());
    EXPECT_EQ(config["availability"].toArray().size(), 2);
    EXPECT_EQ(config["device"]["identifiers"][0].toString().toStdString(), device.nodeId());
  }
  EXPECT_EQ(ids.size(), 9u);
  const QJsonObject line1 = json(messages[0].payload);
  EXPECT_EQ(line1["name"].toString(), "vifte 1");
  EXPECT_EQ(messages[0].topic, "homeassistant/switch/" + device.nodeId() + "/line1/config");
  EXPECT_EQ(line1["command_topic"].toString().toStdString(),
            "velmo/" + device.nodeId() + "/line/1/set");
  const QJsonObject select = json(messages[8].payload);
  EXPECT_EQ(select["options"].toArray().size(), 3);
  const MqttMessage line3 = messages[13];
  EXPECT_EQ(line3, (MqttMessage{"velmo/" + device.nodeId() + "/line/3/state", "ON"}));
  EXPECT_EQ(messages[19].payload, "Mine");
  EXPECT_EQ(messages.back(), (MqttMessage{"velmo/" + device.nodeId() + "/availability", "online"}));
  EXPECT_EQ(device.lastWill().payload, "offline");

  EXPECT_TRUE(device.follow(view).empty());
  view.lines = 0b100;
  view.panelRunning = false;
  const auto changed = device.follow(view);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].payload, "offline");
  EXPECT_EQ(changed[1], (MqttMessage{"velmo/" + device.nodeId() + "/line/1/state", "OFF"}));
  EXPECT_EQ(device.stateFor(ChaserCommand{1}, view).payload, "Mine");
}

TEST(RemoteFrontsTest, TheDeviceTakesOnlyItsOwnCommands) {
  const HomeAssistantDevice device({"vm", "", "1.1", "ha"});
  const std::string base = "velmo/" + device.nodeId();
  const RemoteState view{true, true, 0, 0, {}, {{0, "Deaktiver"}, {1, "Løpelys 1"}, {5, "Mine"}}};
  using Asked = HomeAssistantDevice::Asked;
  const struct {
    std::string topic, payload;
    Asked asked;
    bool retained = false;
  } cases[] = {
      {base + "/line/8/set", "ON", Command(LineCommand{8, true})},
      {base + "/line/1/set", "OFF", Command(LineCommand{1, false})},
      {base + "/line/1/set", "OFF", {}, true},  // kept by the broker: no command
      {"ha/status", "online", HomeAssistantDevice::AnnounceAgain{}, true},
      {base + "/line/1/set", "on", {}},
      {base + "/line/9/set", "ON", {}},
      {base + "/line/01x/set", "ON", {}},
      {base + "/line/set", "ON", {}},
      {base + "/chaser/set", "Løpelys 1", Command(ChaserCommand{1})},
      {base + "/chaser/set", "Deaktiver", Command(ChaserCommand{0})},
      {base + "/chaser/set", "Mine", Command(ChaserCommand{5})},
      {base + "/chaser/set", "Løpelys 3", {}},
      {"ha/status", "online", HomeAssistantDevice::AnnounceAgain{}},
      {"ha/status", "offline", {}},
      {"velmo/other/line/1/set", "ON", {}},
  };
  for (const auto& row : cases) {
    const Asked asked = device.take(row.topic, row.payload, row.retained, view);
    EXPECT_EQ(asked.index(), row.asked.index()) << row.topic << " " << row.payload;
    if (const auto* command = std::get_if<Command>(&asked)) {
      EXPECT_EQ(*command, std::get<Command>(row.asked)) << row.topic << " " << row.payload;
    }
  }
}

TEST(RemoteFrontsTest, BrokerAddressesTakeNoPassword) {
  const struct {
    std::string url;
    std::optional<MqttBroker> broker;  // nothing: refused
  } cases[] = {
      {"mqtt://broker", MqttBroker{false, "", "broker", 1883}},
      {"mqtts://ha@broker.lan:8884/", MqttBroker{true, "ha", "broker.lan", 8884}},
      {"mqtts://[fd00::1]", MqttBroker{true, "", "fd00::1", 8883}},
      {"mqtt://ha:secret@broker", std::nullopt},
      {"mqtt://@broker", MqttBroker{false, "", "broker", 1883}},
      {"mqtt://broker:0", std::nullopt},
      {"mqtt://broker:", MqttBroker{false, "", "broker", 1883}},
      {"mqtt://broker:65536", std::nullopt},
      {"mqtt://broker/topic", std::nullopt},
      {"mqtt://", std::nullopt},
      {"http://broker", std::nullopt},
  };
  for (const auto& row : cases) {
    std::optional<MqttBroker> broker;
    try {
      broker = parseMqttUrl(row.url);
    } catch (const std::invalid_argument&) {
    }
    EXPECT_EQ(broker, row.broker) << row.url;
  }
  try {
    parseMqttUrl("mqtt://ha:secret@bro ker");
    ADD_FAILURE() << "an address with a password was taken";
  } catch (const std::invalid_argument& refusal) {
    EXPECT_EQ(std::string(refusal.what()).find("secret"), std::string::npos) << refusal.what();
  }
}

}  // namespace
}  // namespace velmo::remote
