// The text of stationsim --help.
#pragma once

namespace sim {

// Gives the help text as one raw string literal, so line breaks, columns and quotes print as
// typed, and the first closing parenthesis directly followed by a double quote ends it. Being
// inline, it can be included in several source files and still be one array. It is plain text tied
// to no constant: the default of 3 for --tc-offset repeats ThermalModel::kDefaultTcOffset and
// stays 3 here if that constant changes, so both must be edited together. The 0.52 ms a byte under
// --pace is ten bits at 19200 baud: 10 / 19200 s = 0.52 ms.
inline const char kUsage[] = R"(stationsim --link DIR [options]
Simulates the station (controller, its program, the reflow-head stepper drive, the block
camera) on pseudo-terminals. sim/README.md describes the models in full.

Options:
  --link DIR             make DIR/COMn symlinks to the slave side of each simulated port
  --controller-port N    the port (1-4) the controller answers on; default 1
  --silent-port N        a port that opens but never answers (repeatable)
  --control PATH         control socket (Unix domain), one command a line
  --control-tcp PORT     the same on 127.0.0.1:PORT; 0 picks a free port
  --ready-file FILE      written last: control-tcp=127.0.0.1:PORT, control=PATH, COMn=/dev/pts/X
  --transcript FILE      every frame in and out as JSON lines
  --pace                 deliver and take every byte as 19200 baud would (0.52 ms a byte)
  --program-running      start with the controller's program running (status 0x00)
  --head INCHES          the head's starting height below the home switch (default 0.0)
  --hw HEX               the 32-byte hardware record the station starts with (and a restart
                         brings back); default the program's defaults, delays 10 s and 5 s
  --drive-framing plain|leading
                         stepper replies as typed back, or with CR LF before them
  --time-scale K         heat and cool K times faster than real time (1-1000; default 1)
  --camera-start-ms MS   camera power-on to its network change (default 2000)
  --camera-ack-ms MS     camera packet to its acknowledgement or error (default 5)
  --camera-travel-ms MS  a zoom or focus drive across the whole range (default 1500)
  --reset-outputs off|keep
                         a reset switches every output off (default), or leaves them
  --tc-offset C          thermocouples read C degrees high without the record's shifts
                         (-20 to 20; default 3, what the default shifts of -3.0 correct)
  --help                 this text

Control commands (reply: "ok [value]" or "err reason"):
  press up|down|next, release up|down|next     Action buttons (inputs 9, 10), Next (12)
  safety open|closed                           head safety switch (input 5; open cuts the motor)
  safety cut on|off                            whether the open switch cuts the motor (default on)
  drive framing plain|leading                  how the stepper drive frames its replies
  camera start-ms|ack-ms|travel-ms MS          the camera's times until a restart
  drive position TEXT, drive position auto     answer "PRINT POS;" with TEXT, or the counter
  slide home|moving|out                        camera slide (inputs 4 and 3)
  input N 0|1, input N auto                    force a digital input's raw value (1-13)
  temp CH VALUE|nan, temp CH auto              fix raw analog channel CH (0-15); 1-5 in deg C
  heater LOOP limit C|auto                     the highest temperature heater loop 2-4 reaches
  vacuum VALUE, vacuum auto                    fix the vacuum sensor (channel 9)
  component on|off                             a component on the nozzle
  fault drop [COUNT] [op=N]                    the next requests are lost (no effect, no reply)
  fault delay MS [COUNT] [op=N]                the reply comes MS ms late
  fault badcheck [COUNT] [op=N]                the reply's check byte is off by one
  fault refuse CODE [COUNT] [op=N]             refused with 15 CODE (hex), not carried out
  fault garbage [COUNT] [op=N]                 the byte A5 goes before the reply
  fault overlength [COUNT] [op=N]              06 FF, 255 data bytes, check
  fault short [COUNT] [op=N]                   a bare 06 00 FA where data belongs
  fault cut BYTES [COUNT] [op=N]               only the reply's first BYTES bytes are sent
  fault silent                                 the controller stops answering
  fault hangup                                 the controller's port goes away for good
  fault overtemp on|off                        over-temperature sensor 350 C, Overheat reads 0
  fault blower-dead 2|3|4                      that blower's motor fails: its level moves no air
  fault stuck-home open|closed|off             head home switch stuck
  fault drive-silent                           the stepper drive never answers
  fault camera-error EE                        the next camera packet answers 90 61 EE FF
  fault camera-silent                          the camera sends nothing (no network change)
  fault clear                                  end all faults (not a hang-up)
  program running|boot                         the controller's program state
  set hw HEX                                   the 32-byte hardware record
  set head INCHES                              place the head (not while it moves)
  get outputs|analog|loops|head|status|inputs|hw|counts|camera|temps
  get program [ADDR COUNT]                     blocks and bytes loaded, or image bytes (ADDR hex)
  restart                                      the whole station back to its start state
  time-scale K                                 heat and cool K times faster from now on
  mark TEXT                                    a marker line in the transcript
)";

}  // namespace sim
