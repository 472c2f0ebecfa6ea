// The FT232R device layer against a fake of the libftdi calls that records
// them and fails at the call a case chooses: the order of the mode entry,
// what is undone on every failure, each open error's message, and the end.
#include "port/ftdi_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_pacer_clock.h"

namespace mova {
namespace {

struct FakeCalls : FtdiCalls {
  // Each call as text, as "set_bitmode 0x15 sync"; write submits show their bytes.
  std::vector<std::string>& log;
  std::string fail_call;  // the first call by this name fails
  int fail_code = -1;
  int fail_after = 0;        // ... after this many successful calls by that name
  std::uint8_t pins = 0xFF;  // what the samples show
  int read_chunk = 1;        // samples per read call, 0 for none ever
  int empty_first = 0;       // reads that give nothing before the samples come
  bool ft232r = true;

  explicit FakeCalls(std::vector<std::string>& calls) : log(calls) {}

  int result(const std::string& name, const std::string& entry, int ok = 0) {
    log.push_back(entry);
    if (name == fail_call && fail_after-- == 0) return fail_code;
    return ok;
  }
  static std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
  }

  int open(const std::string& description) override {
    return result("open", "open " + description);
  }
  bool is_ft232r() override {
    log.push_back("is_ft232r");
    return ft232r;
  }
  int set_latency_timer(std::uint8_t ms) override {
    return result("latency", "latency " + std::to_string(ms));
  }
  int set_read_chunk(int bytes) override {
    return result("chunk", "chunk " + std::to_string(bytes));
  }
  int set_bitmode(std::uint8_t mask, std::uint8_t mode) override {
    const int code = result(
        "set_bitmode", "set_bitmode " + hex(mask) + (mode == ftdi_mode_uart ? " uart" : " sync"));
    return code;
  }
  int set_baudrate(int rate) override { return result("baud", "baud " + std::to_string(rate)); }
  int flush_buffers() override { return result("flush", "flush"); }
  int write_submit(const std::uint8_t* bytes, int size) override {
    std::string entry = "write";
    for (int i = 0; i < size; ++i) {
      entry += ' ';
      entry += hex(bytes[i]);
    }
    pending = size;
    return result("write", entry);
  }
  int write_done() override { return result("done", "done", pending - short_by); }
  int read(std::uint8_t* samples, int size) override {
    if (empty_first > 0) {
      --empty_first;
      return 0;
    }
    const int n = std::min(size, read_chunk);
    for (int i = 0; i < n; ++i) samples[i] = pins;
    const int code = result("read", "read", n);
    return code;
  }
  int close() override { return result("close", "close"); }
  std::string error_text() override { return "fake failure"; }

  int pending = 0;
  int short_by = 0;  // the device takes this many bytes fewer than written
};

struct DeviceRig {
  test::FakePacerClock clock;
  std::vector<std::string> calls;
  std::string error;
  std::unique_ptr<FtdiDevice> open(std::function<void(FakeCalls&)> setup = nullptr,
                                   const std::string& description = "",
                                   const FtdiWiring& wiring = FtdiWiring{}) {
    auto fake = std::make_unique<FakeCalls>(calls);
    fake->pins = 0x1D;  // every line off, the data line (CTS#, 0x08) off
    if (setup) setup(*fake);
    return FtdiDevice::open(std::move(fake), description, wiring, clock, error);
  }
};

const std::vector<std::string> opening = {
    "open ",    "is_ft232r",  "latency 1", "set_bitmode 0x00 sync", "baud 15625",
    "flush",    "chunk 64",   "write 0x15", "read",                 "done",
    "set_bitmode 0x15 sync", "write 0x15", "read",                 "done"};
// Purged before the lines go off and again before the UART has the pins.
const std::vector<std::string> closing = {"flush", "write 0x15 0x15", "read", "read", "done",
                                          "flush", "set_bitmode 0x15 uart", "close"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every pin an input until the all-off byte is loaded, the outputs enabled
// only then and read back; at the end the lines off, the UART back.
TEST(FtdiDevice, EntersBitBangWithEveryLineOffAndHandsThePinsBack) {
  DeviceRig rig;
  std::unique_ptr<FtdiDevice> device = rig.open();
  ASSERT_NE(device, nullptr) << rig.error;
  EXPECT_EQ(rig.calls, opening);
  std::string error;
  EXPECT_TRUE(device->release(error));
  EXPECT_EQ(rig.calls, join(opening, closing));
  device.reset();
  EXPECT_EQ(rig.calls, join(opening, closing)) << "released once";
}

// A failure at each step of the opening: one sentence, and what was done is
// undone (the lines off once the outputs drive, the UART back, the device
// closed).
TEST(FtdiDevice, AFailureAtEachStepOfTheOpeningIsUndone) {
  struct Case {
    const char* call;
    int after;
    std::string error;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> undo_inputs = {"set_bitmode 0x15 uart", "close"};
  const std::string bitmode_failure =
      "cannot set up the FT232R (ftdi_set_bitmode: fake failure (-1)); was the cable unplugged?";
  const Case cases[] = {
      {"latency", 0, "cannot set up the FT232R (ftdi_set_latency_timer: fake failure (-1)); was the cable unplugged?",
       join({"open ", "is_ft232r", "latency 1"}, undo_inputs)},
      {"set_bitmode", 0, bitmode_failure,
       join({"open ", "is_ft232r", "latency 1", "set_bitmode 0x00 sync"}, undo_inputs)},
      {"baud", 0, "cannot set up the FT232R (ftdi_set_baudrate: fake failure (-1)); was the cable unplugged?",
       join({"open ", "is_ft232r", "latency 1", "set_bitmode 0x00 sync", "baud 15625"},
            undo_inputs)},
      {"flush", 0, "cannot set up the FT232R (ftdi_tcioflush: fake failure (-1)); was the cable unplugged?",
       join({"open ", "is_ft232r", "latency 1", "set_bitmode 0x00 sync", "baud 15625", "flush"},
            undo_inputs)},
      // libftdi leaves the last call's text when a submit fails: not quoted.
      {"write", 0,
       "cannot set up the FT232R (ftdi_write_data_submit failed (-1): libusb did not take the "
       "write); was the cable unplugged?",
       join({"open ", "is_ft232r", "latency 1", "set_bitmode 0x00 sync", "baud 15625", "flush",
             "chunk 64", "write 0x15"},
            undo_inputs)},
      {"set_bitmode", 1, bitmode_failure,
       join(std::vector<std::string>(opening.begin(), opening.begin() + 11), undo_inputs)},
      {"read", 1, "cannot set up the FT232R (ftdi_read_data: fake failure (-1)); was the cable unplugged?",
       join(join(std::vector<std::string>(opening.begin(), opening.begin() + 13), {"done"}),
            closing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.after));
    DeviceRig rig;
    EXPECT_EQ(rig.open([&](FakeCalls& fake) {
      fake.fail_call = c.call;
      fake.fail_after = c.after;
    }),
              nullptr);
    EXPECT_EQ(rig.error, c.error);
    EXPECT_EQ(rig.calls, c.calls);
  }
}

TEST(FtdiDevice, EachOpenFailureSaysWhatToDo) {
  struct Case {
    int code;
    std::string description;
    std::string error;
  };
  const Case cases[] = {
      {-3, "",
       "no FT232R found (no USB device 0403:6001) (libftdi: fake failure); is the cable "
       "plugged in?"},
      {-3, "s:0x0403:0x6001:A1B2",
       "no USB device matches s:0x0403:0x6001:A1B2 (libftdi: fake "
       "failure); is the cable plugged in?"},
      {-4, "",
       "cannot open the USB device, most likely for want of permission (libftdi: fake "
       "failure); the README gives the udev rule that lets users open it"},
      {-8, "",
       "cannot open the USB device, most likely for want of permission (libftdi: fake "
       "failure); the README gives the udev rule that lets users open it"},
      {-5, "", "the USB device is in use by another program or driver (libftdi: fake failure)"},
      {-11, "x:1",
       "x:1 is not a device description libftdi knows: write d:BUS/DEV, i:VID:PID, "
       "i:VID:PID:INDEX or s:VID:PID:SERIAL"},
      {-6, "", "cannot open the FT232R (libftdi: fake failure)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DeviceRig rig;
    EXPECT_EQ(rig.open(
                  [&](FakeCalls& fake) {
                    fake.fail_call = "open";
                    fake.fail_code = c.code;
                  },
                  c.description),
              nullptr);
    EXPECT_EQ(rig.error, c.error);
    EXPECT_EQ(rig.calls, std::vector<std::string>{"open " + c.description}) << "nothing else";
  }
}

TEST(FtdiDevice, AnotherFtdiChipIsRefusedUntouched) {
  DeviceRig rig;
  EXPECT_EQ(rig.open([](FakeCalls& fake) { fake.ft232r = false; }, "i:0x0403:0x6014"), nullptr);
  EXPECT_EQ(rig.error,
            "the USB device is an FTDI chip other than the FT232R; its bit-bang byte "
            "rate differs, and the delays would come out short");
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"open i:0x0403:0x6014", "is_ft232r", "close"}));
}

// Pins that cannot read so under a right wiring once the outputs drive the
// all-off byte are a wiring fault, refused before Vpp can rise.
TEST(FtdiDevice, PinsThatReadImpossibleLevelsAreAWiringFault) {
  struct Case {
    std::uint8_t pins;
    const char* error;
  };
  const Case cases[] = {
      {0x1C,
       "wiring fault: with the all-off byte 0x15 the FT232R's pins read 0x1C, which are not "
       "every line off, so pins=2-:4-:0-:3- is not this cable's wiring; the lines are switched "
       "off before Vpp and the device released"},
      {0x15,
       "wiring fault: with the all-off byte 0x15 the FT232R's pins read 0x15, the data line ON "
       "with every output off, so pins=2-:4-:0-:3- is not this cable's wiring; the lines are "
       "switched off before Vpp and the device released"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pins);
    DeviceRig rig;
    EXPECT_EQ(rig.open([&](FakeCalls& fake) { fake.pins = c.pins; }), nullptr);
    EXPECT_EQ(rig.error, c.error);
    EXPECT_EQ(rig.calls, join(opening, closing));
  }
}

// Lines that do not read off after the all-off byte at the end are said.
TEST(FtdiDevice, LinesLeftOnAtTheEndAreTold) {
  DeviceRig rig;
  FakeCalls* fake_calls = nullptr;
  std::unique_ptr<FtdiDevice> device = rig.open([&](FakeCalls& fake) { fake_calls = &fake; });
  ASSERT_NE(device, nullptr);
  fake_calls->pins = 0x1C;  // Vpp still ON
  std::string error;
  EXPECT_FALSE(device->release(error));
  EXPECT_EQ(error,
            "the pins read 0x1C after the all-off byte 0x15: lines left ON (wiring 2-:4-:0-:3-)");
  EXPECT_EQ(rig.calls, join(opening, closing)) << "the pins handed back all the same";
}

// A wiring whose lines are ON while high stays in bit-bang mode at the end,
// holding the all-off byte: the UART's idle levels would switch them on.
TEST(FtdiDevice, AWiringOnWhileHighKeepsBitBangAtTheEnd) {
  DeviceRig rig;
  FtdiWiring bare{{5, true}, {6, true}, {7, true}, {1, true}};
  std::unique_ptr<FtdiDevice> device =
      rig.open([](FakeCalls& fake) { fake.pins = 0x00; }, "", bare);
  ASSERT_NE(device, nullptr) << rig.error;
  std::string error;
  EXPECT_TRUE(device->release(error));
  EXPECT_EQ(rig.calls.at(10), "set_bitmode 0xE0 sync");
  EXPECT_EQ(std::vector<std::string>(rig.calls.end() - 6, rig.calls.end()),
            (std::vector<std::string>{"flush", "write 0x00 0x00", "read", "read", "done", "close"}));
}

// An exchange takes short reads up where they left off; a run of empty
// reads is a stall only once no sample has come for the stall time, however
// many reads that was; a write the device took short is a failure.
TEST(FtdiDevice, ExchangesTakeShortReadsAndTellStallsAndShortWrites) {
  struct Case {
    const char* name;
    int read_chunk;
    int empty_first;
    std::int64_t read_cost_ns;
    int short_by;
    const char* error;  // nullptr: the exchange succeeds
  };
  const Case cases[] = {
      {"short reads", 3, 0, 40, 0, nullptr},
      {"empty reads within the stall time", 10, 5000, 40, 0, nullptr},
      {"no sample for the stall time", 0, 0, 1'000'000, 0,
       "the samples stopped coming back after 0 of 10 bytes"},
      {"a short write", 10, 0, 40, 1, "the FT232R took 9 of the 10 bytes written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig;
    FakeCalls* fake_calls = nullptr;
    std::unique_ptr<FtdiDevice> device = rig.open([&](FakeCalls& fake) { fake_calls = &fake; });
    ASSERT_NE(device, nullptr);
    fake_calls->read_chunk = c.read_chunk;
    fake_calls->empty_first = c.empty_first;
    fake_calls->short_by = c.short_by;
    rig.clock.read_cost_ns = c.read_cost_ns;
    const std::int64_t began = rig.clock.time_ns;
    const std::vector<std::uint8_t> bytes(10, 0x15);
    std::vector<std::uint8_t> samples(10);
    std::size_t taken = 0;
    std::string error;
    EXPECT_EQ(device->exchange(bytes, samples, taken, error), c.error == nullptr) << error;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
    }
    if (c.read_chunk == 0) {
      EXPECT_GE(rig.clock.time_ns - began, ftdi_stall_ns);
    }
    fake_calls->short_by = 0;
  }
}

}  // namespace
}  // namespace mova
