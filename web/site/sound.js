// The speaker: a square tone in Web Audio at the requested frequency, faded
// in and out over a few milliseconds so that switching it makes no click.
// Browsers play sound only after a gesture, so start() comes with the first
// key press; a tone asked for before that sounds from then on.
const kRampSeconds = 0.003;
const kAmplitude = 0.2;

export class Speaker {
  constructor() {
    this.audio = null;  // false: no sound on this machine
    this.hz = 0;
  }

  start() {
    if (this.audio === false) return;
    try {
      if (!this.audio) {
        const Context = window.AudioContext || window.webkitAudioContext;
        const ctx = new Context();
        const oscillator = ctx.createOscillator();
        const gain = ctx.createGain();
        oscillator.type = "square";
        gain.gain.value = 0;
        oscillator.connect(gain).connect(ctx.destination);
        oscillator.start();
        this.audio = { ctx, oscillator, gain };
        this.apply();
      } else if (this.audio.ctx.state === "suspended") {
        this.audio.ctx.resume();
      }
    } catch (e) {
      this.audio = false;  // the speaker stays silent
    }
  }

  tone(hz) {
    if (hz === this.hz) return;
    this.hz = hz;
    this.apply();
  }

  apply() {
    if (!this.audio) return;
    const now = this.audio.ctx.currentTime;
    const gain = this.audio.gain.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    if (this.hz > 0) this.audio.oscillator.frequency.setValueAtTime(this.hz, now);
    gain.linearRampToValueAtTime(this.hz > 0 ? kAmplitude : 0, now + kRampSeconds);
  }
}
