// The page's sound rendered to memory: the page's own WebAudio class
// (web_audio.js) on an OfflineAudioContext, its voices started and stopped
// at exact times of the audio clock, and the result compared with the
// exact sum of the same voices. For the page test and the benchmark:
//   await page.evaluate(renderVoices, { sound, voices, stops, seconds, limiter })
// voices: [{ owner, atS }] all of `sound`; stops: [{ atS, owner }] (owner
// null: stop all); limiter false: the soft knee alone, as before the
// limiter (for comparison). Runs in the page, so it takes no imports.
export async function renderVoices({ sound, voices, stops = [], seconds = 1, limiter = true }) {
  const { WebAudio, FADE_S, LIMIT_THRESHOLD } = await import(new URL('web_audio.js', location.href).href);
  const rate = 48000, frames = Math.round(rate * seconds);
  const quantum = (atS) => Math.round((atS * rate) / 128) * 128; // the frame of the render quantum nearest atS
  const starts = voices.map((v) => quantum(v.atS));
  const ctx = new OfflineAudioContext(2, frames, rate);
  const audio = new WebAudio(ctx);
  if (!limiter) audio.planLimiter = () => {};
  const res = await fetch(`assets/sounds/${sound}.ogg`);
  const buffer = await ctx.decodeAudioData(await res.arrayBuffer());
  audio.add(sound, buffer);
  // Each voice's gain over time in the exact sum: 1, or its fade once stopped.
  const fades = voices.map(() => null);
  const startAt = (i) => () => audio.start(i + 1, sound, voices[i].owner);
  const events = [
    ...voices.map((v, i) => ({ atS: v.atS, run: startAt(i) })),
    ...stops.map((s) => ({
      atS: s.atS,
      run: () => {
        voices.forEach((v, i) => {
          const now = Math.round(ctx.currentTime * rate);
          if (fades[i] === null && starts[i] <= now && (s.owner === null || s.owner === v.owner)) fades[i] = now;
        });
        if (s.owner === null) audio.stopAll();
        else audio.stopOwner(s.owner);
      },
    })),
  ];
  // An event at time 0 runs before rendering; the others at a suspension (a render quantum's start).
  const byTime = new Map();
  for (const e of events) {
    const at = quantum(e.atS) / rate;
    if (!byTime.has(at)) byTime.set(at, []);
    byTime.get(at).push(e.run);
  }
  for (const [at, runs] of byTime) {
    const go = () => runs.forEach((r) => r());
    if (at === 0) go();
    else ctx.suspend(at).then(() => { go(); ctx.resume(); });
  }
  const out = await ctx.startRendering();

  // The exact sum, and how far the output is from it.
  const fadeFrames = Math.round(FADE_S * rate);
  let peak = 0, energy = 0, residual = 0, maxError = 0, outEnergy = 0, onePeak = 0;
  for (let c = 0; c < buffer.numberOfChannels; ++c) for (const x of buffer.getChannelData(c)) onePeak = Math.max(onePeak, Math.abs(x));
  const window = 240; // 5 ms: the distortion is what one gain per window cannot explain
  for (let c = 0; c < 2; ++c) {
    const src = buffer.getChannelData(Math.min(c, buffer.numberOfChannels - 1));
    const got = out.getChannelData(c);
    const want = new Float32Array(frames);
    voices.forEach((v, i) => {
      const s0 = starts[i];
      for (let f = s0; f < frames && f - s0 < src.length; ++f) {
        let g = 1;
        if (fades[i] !== null) g = f < fades[i] ? 1 : Math.max(0, 1 - (f - fades[i]) / fadeFrames);
        want[f] += g * src[f - s0];
      }
    });
    for (let w = 0; w < frames; w += window) {
      let og = 0, gg = 0, oo = 0;
      for (let f = w; f < Math.min(frames, w + window); ++f) {
        og += got[f] * want[f];
        gg += want[f] * want[f];
        oo += got[f] * got[f];
      }
      const a = gg > 0 ? og / gg : 0;
      residual += Math.max(0, oo - a * og); // sum of (got - a want)^2
      outEnergy += oo;
    }
    for (let f = 0; f < frames; ++f) {
      peak = Math.max(peak, Math.abs(got[f]));
      maxError = Math.max(maxError, Math.abs(got[f] - want[f]));
      energy += want[f] * want[f];
    }
  }
  return {
    peak,
    threshold: LIMIT_THRESHOLD,
    onePeak, // the sound's own peak
    maxError, // the largest difference from the exact sum
    distortionDb: outEnergy > 0 ? 10 * Math.log10(Math.max(residual, 1e-30) / outEnergy) : -Infinity,
    exactEnergy: energy,
  };
}
