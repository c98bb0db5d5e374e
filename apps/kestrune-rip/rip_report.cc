/*
 * Puts the findings of a rip into words, either as lines of text or as one JSON object. Both
 * builders read the same snapshot and outcome and write what the outcome holds: the play routine
 * only when an entry was found, the plan's details only when there is a plan, so a refused rip
 * still gives a report. They change nothing and only return strings; the caller prints them.
 */
#include "kestrune-rip/rip_report.h"

#include <cstdio>

#include "rip/stub_code.h"

namespace kestrune::rip {

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // The escape takes six characters and the closing zero, seven of the eight bytes. The
      // unsigned byte matters: a negative char would come out as eight digits.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string ListOf(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += std::string(text.empty() ? "" : ", ") + item;
  return text;
}

// The list holds the number of calls for each frame of a pattern: {1} gives "once a frame", {2}
// gives "2 times a frame", and {1, 0} gives "in a pattern of 2 frames: 1 0".
std::string CallRate(const RipPlan& plan) {
  const auto& calls = plan.callsPerFrame;
  if (calls.size() == 1) {
    return calls[0] == 1 ? "once a frame" : std::to_string(calls[0]) + " times a frame";
  }
  std::string text = "in a pattern of " + std::to_string(calls.size()) + " frames:";
  for (std::uint8_t count : calls) {
    text += ' ';
    // Appending the uint8_t itself would add the character with that code, not its digits.
    text += std::to_string(count);
  }
  return text;
}

std::string RegisterList(const RipPlan& plan) {
  std::string text;
  for (const SetRegister& r : plan.registers) {
    text +=
        std::string(text.empty() ? "" : ", ") + RegisterName(r.index) + "=" + HexAddress(r.value);
  }
  return text.empty() ? "none" : text;
}

}  // namespace

std::string FindingsText(const snapshot::Snapshot& snap, const RipOutcome& outcome) {
  std::string text = "machine: " + std::string(snapshot::ModelName(snap.model)) + ", " +
                     std::to_string(snap.frameTstates) + " T-states a frame, IM " +
                     std::to_string(snap.registers[15]) + "\n";
  const PlayFinding& f = outcome.finding;
  text += "AY writes: " + std::to_string(f.ayWrites) + " in " + std::to_string(f.framesWithAy) +
          " frames of the window\n";
  if (f.entry) {
    text +=
        "play routine: " + HexAddress(*f.entry) +
        (f.viaInterrupt ? " (the interrupt handler)" : ", called from " + HexAddress(f.caller)) +
        ", holding the AY writes of " + std::to_string(f.framesAgreeing) + " frames\n";
  }
  if (outcome.plan) {
    const RipPlan& plan = *outcome.plan;
    // A plan must come with a first call frame, since that is dereferenced here with no test of
    // its own; FindingsJson tests the two apart.
    text += "called: " + CallRate(plan) + ", first in frame " +
            std::to_string(*outcome.firstCallFrame) + " after the snapshot's moment\n";
    if (outcome.traceExtended) {
      text += "tracing window: extended from " + std::to_string(outcome.leastTracedFrames) +
              " to " + std::to_string(outcome.tracedFrames) +
              " frames, through the verification, for the bytes the play routine first used "
              "later: " +
              ListOf(outcome.lateBytes) + "\n";
    }
    text += "registers set by the stub: " + RegisterList(plan) + "\n";
    // Slot 0, the 16K from address 0, is skipped here, while the JSON object lists all four slots.
    // Slot 3, for instance, starts at 3 * 16384 = 49152. A negative page stands for no bank: it
    // gives no line here and null there.
    for (std::size_t slot = 1; slot < 4; ++slot) {
      if (snap.pages128 && plan.slotPage[slot] >= 0) {
        text += "memory at " + HexAddress(static_cast<unsigned>(slot * 16384)) + ": bank " +
                std::to_string(plan.slotPage[slot]) + "\n";
      }
    }
    for (const RipBlock& block : plan.blocks) {
      // The range includes its last byte: 256 bytes at 8000 hexadecimal end at 80FF. The - 1
      // relies on a block holding at least one byte.
      text += "block " + block.fileName + ": " + HexAddress(block.address) + "-" +
              HexAddress(static_cast<unsigned>(block.address + block.bytes.size() - 1)) + " (" +
              std::to_string(block.bytes.size()) + " bytes)\n";
    }
  }
  for (const std::string& note : outcome.notes) text += "note: " + note + "\n";
  return text;
}

std::string FindingsJson(const std::string& file, const snapshot::Snapshot& snap,
                         const RipOutcome& outcome) {
  const PlayFinding& f = outcome.finding;
  // Each later member brings its own leading comma, which works because "snapshot" is always
  // written first.
  std::string json = "{\"snapshot\":" + Quoted(file) +
                     ",\"machine\":" + Quoted(snapshot::ModelName(snap.model)) +
                     ",\"frame_tstates\":" + std::to_string(snap.frameTstates) +
                     ",\"ay_writes\":" + std::to_string(f.ayWrites) +
                     ",\"frames_with_ay\":" + std::to_string(f.framesWithAy) +
                     ",\"beeper_edges\":" + std::to_string(f.beeperEdges);
  if (f.entry) {
    json += ",\"play\":{\"entry\":" + Quoted(HexAddress(*f.entry)) +
            ",\"interrupt_handler\":" + (f.viaInterrupt ? "true" : "false") +
            ",\"caller\":" + Quoted(HexAddress(f.caller)) +
            ",\"frames\":" + std::to_string(f.framesAgreeing) + "}";
  }
  if (outcome.firstCallFrame)
    json += ",\"first_call_frame\":" + std::to_string(*outcome.firstCallFrame);
  if (outcome.plan) {
    const RipPlan& plan = *outcome.plan;
    json += ",\"calls_per_frame\":[";
    for (std::size_t i = 0; i < plan.callsPerFrame.size(); ++i) {
      json += std::string(i ? "," : "") + std::to_string(plan.callsPerFrame[i]);
    }
    json += "],\"registers\":{";
    for (std::size_t i = 0; i < plan.registers.size(); ++i) {
      json += std::string(i ? "," : "") + Quoted(RegisterName(plan.registers[i].index)) + ":" +
              Quoted(HexAddress(plan.registers[i].value));
    }
    json += "},\"banks\":[";
    for (std::size_t slot = 0; slot < 4; ++slot) {
      json += std::string(slot ? "," : "") +
              (plan.slotPage[slot] < 0 ? std::string("null") : std::to_string(plan.slotPage[slot]));
    }
    json += "],\"blocks\":[";
    for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
      json += std::string(i ? "," : "") + "{\"file\":" + Quoted(plan.blocks[i].fileName) +
              ",\"address\":" + Quoted(HexAddress(plan.blocks[i].address)) +
              ",\"length\":" + std::to_string(plan.blocks[i].bytes.size()) + "}";
    }
    json += "],\"trace_frames\":" + std::to_string(outcome.tracedFrames) +
            ",\"trace_extended\":" + (outcome.traceExtended ? "true" : "false") +
            ",\"late_bytes\":[";
    for (std::size_t i = 0; i < outcome.lateBytes.size(); ++i) {
      json += std::string(i ? "," : "") + Quoted(outcome.lateBytes[i]);
    }
    // Needs at least one init address, as front() of an empty list is undefined; of several, only
    // the first is shown.
    json += "],\"init\":" + Quoted(HexAddress(plan.stub.inits.front())) +
            ",\"interrupt\":" + Quoted(HexAddress(plan.stub.interrupt)) +
            ",\"stack\":" + Quoted(HexAddress(plan.stack));
  }
  json += ",\"notes\":[";
  for (std::size_t i = 0; i < outcome.notes.size(); ++i) {
    json += std::string(i ? "," : "") + Quoted(outcome.notes[i]);
  }
  // "verified" repeats outcome.ok, which speaks of the rip alone: main builds this object before
  // it writes any file.
  json += "],\"verified\":" + std::string(outcome.ok ? "true" : "false") +
          ",\"verified_frames\":" + std::to_string(outcome.verifiedFrames);
  if (!outcome.ok) json += ",\"reason\":" + Quoted(outcome.refusal);
  return json + "}\n";
}

}  // namespace kestrune::rip
