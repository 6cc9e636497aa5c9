// Small PNG files drawn on the fly, for tests and screenshots that need a logo or a signature.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';

/** A PNG of the given size, RGBA, each pixel from `colour(x, y)` as [r, g, b, a]. */
export function png(width, height, colour) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) rows.set(colour(x, y), y * (width * 4 + 1) + 1 + x * 4);
  }
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  return Buffer.concat([signature, chunk('IHDR', ihdr), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

/** A wide logo on a transparent background and a signature stroke on white, written into `dir`. */
export function writeBrandImages(dir) {
  const logo = join(dir, 'logo.png');
  const signature = join(dir, 'signature.png');
  writeFileSync(
    logo,
    png(320, 100, (x, y) => {
      if (y > 20 && y < 80 && x > 10 && x < 90) return [20, 60, 160, 255];
      if (y > 40 && y < 60 && x > 100 && x < 310) return [40, 40, 40, 255];
      return [0, 0, 0, 0];
    }),
  );
  writeFileSync(
    signature,
    png(240, 80, (x, y) => (Math.abs(y - 40 - 20 * Math.sin(x / 20)) < 3 ? [0, 0, 0, 255] : [255, 255, 255, 255])),
  );
  return { logo, signature };
}
