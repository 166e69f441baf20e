// A small PNG reader for the browser's screenshots: 8-bit RGB or RGBA, not interlaced.
"use strict";
const zlib = require("node:zlib");

class PNG {
  constructor(width, height, data) {
    this.width = width;
    this.height = height;
    this.data = data; // RGBA rows, top row first
  }
  at(x, y) {
    const i = (y * this.width + x) * 4;
    return [this.data[i], this.data[i + 1], this.data[i + 2], this.data[i + 3]];
  }
  static read(buffer) {
    let offset = 8;
    let width = 0, height = 0, depth = 0, colour = 0, interlace = 0;
    const idat = [];
    while (offset < buffer.length) {
      const length = buffer.readUInt32BE(offset);
      const type = buffer.toString("ascii", offset + 4, offset + 8);
      const body = buffer.subarray(offset + 8, offset + 8 + length);
      if (type === "IHDR") {
        width = body.readUInt32BE(0);
        height = body.readUInt32BE(4);
        depth = body[8];
        colour = body[9];
        interlace = body[12];
      } else if (type === "IDAT") {
        idat.push(body);
      } else if (type === "IEND") {
        break;
      }
      offset += 12 + length;
    }
    if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
      throw new Error(`unsupported PNG (depth ${depth}, colour type ${colour}, interlace ${interlace})`);
    const channels = colour === 6 ? 4 : 3;
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
      const filter = raw[y * (stride + 1)];
      const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
      const out = rows.subarray(y * stride, (y + 1) * stride);
      const prev = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
      for (let i = 0; i < stride; i++) {
        const a = i >= channels ? out[i - channels] : 0;
        const b = prev[i];
        const c = i >= channels ? prev[i - channels] : 0;
        let v = line[i];
        if (filter === 1) v += a;
        else if (filter === 2) v += b;
        else if (filter === 3) v += (a + b) >> 1;
        else if (filter === 4) {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        out[i] = v & 255;
      }
    }
    const data = Buffer.alloc(width * height * 4);
    for (let i = 0, j = 0; i < width * height; i++, j += channels) {
      data[i * 4] = rows[j];
      data[i * 4 + 1] = rows[j + 1];
      data[i * 4 + 2] = rows[j + 2];
      data[i * 4 + 3] = channels === 4 ? rows[j + 3] : 255;
    }
    return new PNG(width, height, data);
  }
}

module.exports = { PNG };
