// [D36] The page's four sounds, made when the module starts rather than downloaded:
// the game's synthesis gives the very bytes of assets/*.wav (the web tests
// compare them) in a fraction of the time the samples would take to arrive.
#include "assets/embedded.h"
#include "audio/synth.h"

namespace {

struct MadeSounds {
    std::vector<uint8_t> tick, bounce, alarm, jingle;
};

const MadeSounds& made()
{
    using namespace synth;
    static const MadeSounds sounds{wavFile(tickSound()), wavFile(bounceSound()), wavFile(alarmSound()),
                                   wavFile(jingleSound())};
    return sounds;
}

} // namespace

const unsigned char* const tickWav = made().tick.data();
const size_t tickWavSize = made().tick.size();
const unsigned char* const bounceWav = made().bounce.data();
const size_t bounceWavSize = made().bounce.size();
const unsigned char* const alarmWav = made().alarm.data();
const size_t alarmWavSize = made().alarm.size();
const unsigned char* const jingleWav = made().jingle.data();
const size_t jingleWavSize = made().jingle.size();
