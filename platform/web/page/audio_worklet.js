// The audio worklet of the page: plays the mix the program sends (48000 frames a second, stereo, in
// chunks), and reports how many frames it has played so that the program knows which order of the
// music is heard. A quantum it cannot fill is an underrun: it plays silence for what is missing.
class KalmoraMix extends AudioWorkletProcessor {
  constructor() {
    super();
    this.reset(0);
    this.port.onmessage = (e) => {
      if (e.data.reset !== undefined) this.reset(e.data.reset);
      else this.queue.push(e.data);
    };
  }

  reset(generation) {
    this.generation = generation;
    this.queue = [];
    this.head = null;
    this.position = 0;  // in the head chunk, in its frames
    this.played = 0;    // frames of finished chunks
    this.underruns = 0;
    this.quanta = 0;
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const step = 48000 / sampleRate;  // 1 where the page got its 48 kHz context
    let short = false;
    for (let i = 0; i < left.length; i++) {
      while (this.head && this.position >= this.head.left.length) {
        this.position -= this.head.left.length;
        this.played += this.head.left.length;
        this.head = null;
      }
      if (!this.head) this.head = this.queue.shift() || null;
      if (!this.head) {
        left[i] = right[i] = 0;
        short = true;
        continue;
      }
      const k = Math.floor(this.position);
      left[i] = this.head.left[k];
      right[i] = this.head.right[k];
      this.position += step;
    }
    if (short && this.played + this.position > 0) this.underruns++;
    if (++this.quanta % 4 === 0 || short) {
      this.port.postMessage({ generation: this.generation, played: this.played + Math.floor(this.position), underruns: this.underruns });
    }
    return true;
  }
}

registerProcessor('kalmora-mix', KalmoraMix);
