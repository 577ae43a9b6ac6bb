// The stage's pictures for the painter, held as a phone can afford: every
// picture's file is kept as it came (its compressed bytes, a few hundred KB
// in all), but a picture is decoded only while a screen near the current
// one shows it: the app names those (the current screen's, every level's,
// those one tap away) each time a screen is entered, and the rest are
// closed. A screen reached otherwise (a jump, a slow decode) waits for its
// pictures: missing() names those a draw list needs that are not decoded
// yet though their files are here, and ready() decodes them first, so that
// no first draw lacks them. Decoding runs one picture at a time, those the
// stage needs now before those one tap away.
//   const store = new PictureStore(decode, onDecoded);
//   store.addFile(name, blob);            // as each file arrives
//   store.want(nowNames, aheadNames);     // on each screen entered
//   painter = new Painter(canvas, store.decoded, font);
export class PictureStore {
  // decode(name, blob): a Promise of what drawImage takes (an ImageBitmap)
  // for the canvas as it is; onDecoded(name): a picture became drawable.
  constructor(decode, onDecoded) {
    this.decodeFile = decode;
    this.onDecoded = onDecoded;
    this.files = new Map();   // name -> the picture's file (a Blob)
    this.decoded = new Map(); // name -> its decoded picture, what the painter draws
    this.now = new Set();     // what the stage needs now
    this.ahead = new Set();   // what the screens one tap away need
    this.urgent = new Map();  // name -> a Promise of its decoding, for a paint that waits
    this.inFlight = new Map(); // name -> the Promise of its decoding under way
    this.queued = false;
    this.chain = Promise.resolve();
    this.failed = (e) => console.error(e.message);
  }

  // Where decoding errors go (the page shows them).
  onError(report) {
    this.failed = report;
  }

  // A picture's file arrived: decoded at once if wanted.
  addFile(name, blob) {
    this.files.set(name, blob);
    this.schedule();
  }

  // The pictures to hold: now, those the stage shows; ahead, those one tap away. The rest are closed.
  want(now, ahead) {
    this.now = new Set(now);
    this.ahead = new Set(ahead);
    for (const [name, picture] of this.decoded) {
      if (this.wanted(name) || this.urgent.has(name)) continue;
      picture.close();
      this.decoded.delete(name);
    }
    this.schedule();
  }

  wanted(name) {
    return this.now.has(name) || this.ahead.has(name);
  }

  // The pictures of a decoded draw list that must be decoded before it is painted.
  missing(items) {
    const names = [];
    for (const item of items) {
      const name = item.kind === 'picture' || item.kind === 'ground' ? item.asset : '';
      if (name && !this.decoded.has(name) && this.files.has(name) && !names.includes(name)) names.push(name);
    }
    return names;
  }

  // Decodes those pictures ahead of anything else; resolves once all are drawable (or failed).
  ready(names) {
    return Promise.all(names.map((name) => {
      if (this.decoded.has(name)) return null;
      let turn = this.urgent.get(name);
      if (!turn) {
        turn = this.decodeNow(name).finally(() => this.urgent.delete(name));
        this.urgent.set(name, turn);
      }
      return turn;
    }));
  }

  // Decodes every held picture again (the canvas grew: they would look soft).
  redecodeAll() {
    const names = [...this.decoded.keys()];
    this.chain = this.chain.then(async () => {
      for (const name of names) await this.decodeNow(name, true);
    });
  }

  // The decoded pictures' bytes (4 a pixel), as a measure of what is held.
  heldBytes() {
    let sum = 0;
    for (const p of this.decoded.values()) sum += p.width * p.height * 4;
    return sum;
  }

  // Queues the decoding of what is wanted and not decoded: now first, then ahead.
  schedule() {
    if (this.queued) return;
    this.queued = true;
    this.chain = this.chain.then(() => this.drain());
  }

  async drain() {
    this.queued = false;
    for (;;) {
      const next = this.nextWanted();
      if (!next) return;
      await this.decodeNow(next);
    }
  }

  nextWanted() {
    for (const set of [this.now, this.ahead])
      for (const name of set) if (!this.decoded.has(name) && this.files.has(name) && !this.urgent.has(name)) return name;
    return null;
  }

  // Decodes one picture from its file and puts it where the painter finds it,
  // unless it was let go meanwhile; again: replaces a decoded one. A picture
  // already being decoded is not decoded twice.
  decodeNow(name, again = false) {
    if (!again && this.inFlight.has(name)) return this.inFlight.get(name);
    const turn = this.decodeOnce(name, again).finally(() => {
      if (this.inFlight.get(name) === turn) this.inFlight.delete(name);
    });
    this.inFlight.set(name, turn);
    return turn;
  }

  async decodeOnce(name, again) {
    const file = this.files.get(name);
    if (!file || (this.decoded.has(name) && !again)) return;
    let picture;
    try {
      picture = await this.decodeFile(name, file);
    } catch (e) {
      this.failed(e);
      this.files.delete(name); // not asked again: the paint goes on without it
      return;
    }
    const keep = this.wanted(name) || this.urgent.has(name);
    const old = this.decoded.get(name);
    if (!keep || (old && !again)) {
      picture.close();
      return;
    }
    if (old) old.close();
    this.decoded.set(name, picture);
    this.onDecoded(name);
  }
}
