// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/remote/command.h"
#include "tools/remote/command_limiter.h"
#include "tools/remote/request_gate.h"

namespace velmo::remote {
namespace {

const std::string kToken = "00112233445566778899aabbccddeeff";
const auto kNow = FailureLimiter::Clock::time_point{} + std::chrono::hours(1);

RequestGate gate() {
  return RequestGate({{"127.0.0.1:8356", "localhost:8356", "velmo.local:80"}, kToken});
}

// A GET of target with fields ("Name: value" each), from 127.0.0.1:8356
// unless they name a Host.
http::Request request(std::string target, std::vector<std::string> fields = {},
                      std::string method = "GET") {
  http::Request made;
  made.method = std::move(method);
  made.target = std::move(target);
  made.peer = "10.0.0.2";
  for (const std::string& field : fields) {
    const auto colon = field.find(": ");
    std::string name = field.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    made.fields.push_back({name, field.substr(colon + 2)});
  }
  if (!made.field("host")) made.fields.push_back({"host", "127.0.0.1:8356"});
  return made;
}

// The status the gate refuses with, or 0 and the path the router gets.
std::pair<int, std::string> verdict(RequestGate& gate, const http::Request& request,
                                    FailureLimiter::Clock::time_point now = kNow) {
  const auto outcome = gate.admit(request, now);
  if (const auto* refusal = std::get_if<Refusal>(&outcome)) return {refusal->status, ""};
  return {0, std::get<Admitted>(outcome).target.path};
}

TEST(RemoteRequestsTest, TheGateAdmitsOrRefusesEachRequestAndTheRouterGetsWhatItChecked) {
  const std::string bearer = "Authorization: Bearer " + kToken;
  const std::vector<std::string> json = {bearer, "Content-Type: application/json",
                                         "Content-Length: 2"};
  auto upgrade = request("/api/v1/events?token=" + kToken, {"Upgrade: websocket"});
  upgrade.websocketUpgrade = true;
  auto http2 = request("/");
  http2.version = 20;
  const struct {
    http::Request request;
    int status;
    std::string path;
  } cases[] = {
      {request("/"), 0, "/"},  // the page needs no token
      {request("/api/v1/state", {bearer}), 0, "/api/v1/state"},
      {request("/api/v1/state", {"Authorization: BEARER 00112233445566778899AABBCCDDEEFF"}), 0,
       "/api/v1/state"},
      {request("/api/v1/state"), 401, ""},
      {request("/api/v1/state", {"Authorization: Bearer " + std::string(32, 'f')}), 401, ""},
      // Escapes and dot segments mean what the router serves, or are refused.
      {request("/%61pi/v1/state"), 401, ""},
      {request("/ap%69/v1/lines/3", {"Content-Type: application/json", "Content-Length: 2"}, "PUT"),
       401, ""},
      {request("/api/v1/lines/%33", json, "PUT"), 0, "/api/v1/lines/3"},
      {request("/api/v1/../v1/state", {bearer}), 400, ""},
      {request("/x/%2e%2E/api/v1/state"), 400, ""},
      {request("/%2fapi/v1/state"), 400, ""},
      {request("/%zz"), 400, ""},
      {request("http://127.0.0.1:8356/api/v1/state"), 400, ""},
      {request("//attacker.example/api/v1/state", {bearer}), 400, ""},
      {request("/api/v1/state?token=" + kToken), 401, ""},  // only the push channel's way
      {upgrade, 0, "/api/v1/events"},
      {request("/api/v1/events?token=" + kToken, {"Upgrade: websocket"}), 400, ""},  // half made
      {request("/api/v1/state", {bearer, "Upgrade: websocket"}), 400, ""},
      {request("/", {"Host: LOCALHOST:8356"}), 0, "/"},
      {request("/", {"Host: velmo.local"}), 0, "/"},  // the default port
      {request("/", {"Host: localhost"}), 403, ""},
      {request("/", {"Host: attacker.example:8356"}), 403, ""},  // DNS rebinding
      {request("/", {"Host: 127.0.0.1:8356", "Host: 127.0.0.1:8356"}), 400, ""},
      {request("/", {"Host: "}), 403, ""},
      {request("/api/v1/state", {bearer, "Origin: http://127.0.0.1:8356"}), 0, "/api/v1/state"},
      {request("/api/v1/state", {bearer, "Origin: http://attacker.example"}), 403, ""},
      {request("/api/v1/state", {bearer, "Origin: null"}), 403, ""},
      {request("/api/v1/state", {bearer, "Sec-Fetch-Site: cross-site"}), 403, ""},
      {request("/api/v1/chaser", json, "POST"), 0, "/api/v1/chaser"},
      {request("/api/v1/chaser", {bearer, "Content-Length: 2"}, "POST"), 415, ""},
      {request("/api/v1/chaser", {bearer, "Content-Type: text/plain", "Content-Length: 2"}, "POST"),
       415, ""},
      {request("/api/v1/chaser", {bearer, "Content-Type: application/json"}, "POST"), 411, ""},
      {http2, 505, ""},
  };
  for (const auto& row : cases) {
    RequestGate each = gate();
    EXPECT_EQ(verdict(each, row.request), std::make_pair(row.status, row.path))
        << row.request.method << " " << row.request.target;
  }
}

TEST(RemoteRequestsTest, WrongTokensAreSlowedButTheRightOneAlwaysGetsIn) {
  RequestGate guarded = gate();
  const auto wrong = request("/api/v1/state", {"Authorization: Bearer x"});
  const auto right = request("/api/v1/state", {"Authorization: Bearer " + kToken});
  for (int i = 0; i < FailureLimiter::kMaxFailures; ++i)
    EXPECT_EQ(verdict(guarded, wrong).first, 401);
  EXPECT_EQ(verdict(guarded, wrong).first, 429);
  EXPECT_EQ(verdict(guarded, right).first, 0);
  EXPECT_EQ(verdict(guarded, wrong, kNow + FailureLimiter::kWindow).first, 401);
}

TEST(RemoteRequestsTest, ALineTakesTwentyCommandsInAnySecondFromAllFronts) {
  using std::chrono::milliseconds;
  CommandLimiter limiter;
  const auto start = CommandLimiter::Clock::time_point{} + std::chrono::hours(1);
  const Command line3 = LineCommand{3, true};
  for (int i = 0; i < CommandLimiter::kMaxPerSecond; ++i)
    EXPECT_TRUE(limiter.admit(line3, start + milliseconds(i)));
  EXPECT_FALSE(limiter.admit(line3, start + milliseconds(999)));
  EXPECT_TRUE(limiter.admit(LineCommand{4, true}, start + milliseconds(999)));
  EXPECT_TRUE(limiter.admit(ChaserCommand{1}, start + milliseconds(999)));
  EXPECT_TRUE(limiter.admit(line3, start + milliseconds(1000)));  // the first has left the second
  EXPECT_FALSE(limiter.admit(line3, start + milliseconds(1000)));
  EXPECT_EQ(limiter.dropped(), 2u);
}

TEST(RemoteRequestsTest, CommandsTakeOnlyTheirValidValues) {
  const struct {
    CommandOrRefusal parsed;
    std::optional<Command> command;  // nothing: refused
  } cases[] = {
      {chaserCommand(R"({"pattern": 2})"), ChaserCommand{2}},
      {chaserCommand(R"({"pattern": 0})"), ChaserCommand{0}},
      {chaserCommand(R"({"pattern": 42})"), ChaserCommand{42}},  // the chaser says if it has it
      {chaserCommand(R"({"pattern": 100})"), std::nullopt},
      {chaserCommand(R"({"speed": 1.5})"), SpeedCommand{1.5}},
      {chaserCommand(R"({"speed": "fast"})"), std::nullopt},
      {chaserCommand(R"({"tap": true})"), TapCommand{}},
      {chaserCommand(R"({"pattern": 1.5})"), std::nullopt},
      {chaserCommand(R"({"pattern": "1"})"), std::nullopt},
      {chaserCommand("pattern=1"), std::nullopt},
      {chaserCommand("[1]"), std::nullopt},
      {lineCommand("8", R"({"on": true})"), LineCommand{8, true}},
      {lineCommand("1", R"({"on": 1})"), std::nullopt},
      {lineCommand("0", R"({"on": false})"), std::nullopt},
      {lineCommand("3x", R"({"on": false})"), std::nullopt},
      {pushCommand(R"({"line": 3, "on": false})"), LineCommand{3, false}},
      {pushCommand(R"({"pattern": 3})"), ChaserCommand{3}},
      {pushCommand(R"({"line": 9, "on": true})"), std::nullopt},
  };
  for (const auto& row : cases) {
    const auto* command = std::get_if<Command>(&row.parsed);
    EXPECT_EQ(command ? std::optional(*command) : std::nullopt, row.command);
  }
  EXPECT_EQ(oscCommand("/velmo/chaser", 2), Command(ChaserCommand{2}));
  EXPECT_EQ(oscCommand("/velmo/line/4", 1.0), Command(LineCommand{4, true}));
  EXPECT_EQ(oscCommand("/velmo/line/4", 0), Command(LineCommand{4, false}));
  EXPECT_EQ(oscCommand("/velmo/line/4", 0.5), std::nullopt);
  EXPECT_EQ(oscCommand("/velmo/line/9", 1), std::nullopt);
  EXPECT_EQ(oscCommand("/velmo/chaser", -1), std::nullopt);
  EXPECT_EQ(oscCommand("/other", 1), std::nullopt);
  EXPECT_EQ(oscCommand("/velmo/speed", 0.5), Command(SpeedCommand{0.5}));
  EXPECT_EQ(oscCommand("/velmo/tap", std::nullopt), Command(TapCommand{}));
  EXPECT_EQ(oscCommand("/velmo/tap", 0), std::nullopt);  // a button let go
}

}  // namespace
}  // namespace velmo::remote
