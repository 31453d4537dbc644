// One face of an OpenType font collection (.ttc) as a font file of its own.
// The PDF builder opens a collection's face by its PostScript name for text
// but not for the text of SVG drawings (charts), which name a font file; a
// standalone face serves both. The face's tables are copied as they are
// under a table directory of its own.

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
const tag = (data: DataView, at: number) => String.fromCharCode(data.getUint8(at), data.getUint8(at + 1), data.getUint8(at + 2), data.getUint8(at + 3));

interface TableRecord {
  tag: string;
  checksum: number;
  offset: number;
  length: number;
}

function tablesAt(data: DataView, at: number): TableRecord[] {
  const count = data.getUint16(at + 4);
  return Array.from({ length: count }, (_, index) => {
    const record = at + 12 + 16 * index;
    return { tag: tag(data, record), checksum: data.getUint32(record + 4), offset: data.getUint32(record + 8), length: data.getUint32(record + 12) };
  });
}

// The PostScript name (name id 6) of a face, from a Windows (UTF-16) or
// Macintosh (one byte a letter) record.
function postscriptName(data: DataView, tables: readonly TableRecord[]): string | null {
  const table = tables.find((record) => record.tag === "name");
  if (!table) return null;
  const count = data.getUint16(table.offset + 2);
  const strings = table.offset + data.getUint16(table.offset + 4);
  for (let index = 0; index < count; index += 1) {
    const record = table.offset + 6 + 12 * index;
    if (data.getUint16(record + 6) !== 6) continue;
    const platform = data.getUint16(record);
    const length = data.getUint16(record + 8);
    const start = strings + data.getUint16(record + 10);
    if (platform === 3) {
      return String.fromCharCode(...Array.from({ length: length / 2 }, (_, at) => data.getUint16(start + 2 * at)));
    }
    if (platform === 1) return String.fromCharCode(...Array.from({ length }, (_, at) => data.getUint8(start + at)));
  }
  return null;
}

/** The face of a collection with that PostScript name as a standalone font; none when the bytes are no collection or lack it. */
export function collectionFace(collection: Uint8Array, name: string): Uint8Array | null {
  const data = view(collection);
  if (collection.byteLength < 12 || tag(data, 0) !== "ttcf") return null;
  const faces = data.getUint32(8);
  for (let face = 0; face < faces; face += 1) {
    const at = data.getUint32(12 + 4 * face);
    const tables = tablesAt(data, at);
    if (postscriptName(data, tables) !== name) continue;
    const head = 12 + 16 * tables.length;
    const padded = (length: number) => (length + 3) & ~3;
    const out = new Uint8Array(head + tables.reduce((sum, table) => sum + padded(table.length), 0));
    const written = view(out);
    out.set(collection.subarray(at, at + 12), 0);
    let offset = head;
    tables.forEach((table, index) => {
      const record = 12 + 16 * index;
      out.set(collection.subarray(at + 12 + 16 * index, at + 12 + 16 * index + 4), record);
      written.setUint32(record + 4, table.checksum);
      written.setUint32(record + 8, offset);
      written.setUint32(record + 12, table.length);
      out.set(collection.subarray(table.offset, table.offset + table.length), offset);
      offset += padded(table.length);
    });
    return out;
  }
  return null;
}
