// The small drawn page that stands for a publication kind: a sheet with a
// folded corner and two title strokes, its content sketching the kind.
import type { ReactNode } from "react";
import type { Thumbnail } from "./publicationCatalogue";

const LINE = "#a29d7c";
const PAPER = "#f2f0e1";
const BOX = "#fbfaf2";

const box = (x: number, y: number, w = 18, h = 8, key?: string | number) => (
  <rect key={key ?? `${x}-${y}`} x={x} y={y} width={w} height={h} rx={1.5} fill={BOX} stroke={LINE} strokeWidth={1} />
);
const line = (x1: number, y1: number, x2: number, y2: number) => <line key={`${x1}-${y1}-${x2}-${y2}`} x1={x1} y1={y1} x2={x2} y2={y2} stroke={LINE} strokeWidth={1} />;

function sketch(kind: Thumbnail): ReactNode {
  switch (kind) {
    case "pedigree":
      return [box(12, 60), box(42, 42), box(42, 78), box(72, 33, 18, 7), box(72, 51, 18, 7), box(72, 69, 18, 7), box(72, 87, 18, 7), line(30, 64, 42, 46), line(30, 64, 42, 82), line(60, 46, 72, 37), line(60, 46, 72, 55), line(60, 82, 72, 73), line(60, 82, 72, 91)];
    case "descendant":
      return [box(41, 34), line(50, 42, 50, 52), line(22, 52, 78, 52), box(13, 56), box(41, 56), box(69, 56), line(22, 64, 22, 74), box(13, 78), box(33, 78, 14, 8), line(78, 64, 78, 74), box(69, 78)];
    case "hourglass":
      return [box(20, 34), box(62, 34), box(41, 52), box(41, 70), box(20, 88), box(62, 88), line(29, 42, 50, 52), line(71, 42, 50, 52), line(50, 60, 50, 70), line(50, 78, 29, 88), line(50, 78, 71, 88)];
    case "bowtie":
      return [box(41, 62), box(12, 44), box(12, 80), box(70, 44), box(70, 80), line(30, 48, 41, 66), line(30, 84, 41, 66), line(59, 66, 70, 48), line(59, 66, 70, 84)];
    case "vertical":
      return [box(8, 34, 14, 7), box(26, 34, 14, 7), box(60, 34, 14, 7), box(78, 34, 14, 7), box(17, 56), box(65, 56), box(41, 80), line(24, 64, 50, 80), line(74, 64, 50, 80), line(15, 41, 26, 56), line(85, 41, 74, 56)];
    case "relationship":
      return [box(41, 32), box(18, 56), box(64, 56), box(18, 82), box(64, 82), line(50, 40, 27, 56), line(50, 40, 73, 56), line(27, 64, 27, 82), line(73, 64, 73, 82)];
    case "familytree":
      return [<path key="trunk" d="M46 112 L46 80 Q50 70 54 80 L54 112 Z" fill={BOX} stroke={LINE} />, <circle key="crown" cx={50} cy={60} r={26} fill={BOX} stroke={LINE} />, box(34, 52, 12, 6), box(54, 52, 12, 6), box(44, 40, 12, 6)];
    case "extended":
      return [box(41, 60), box(10, 40, 14, 7), box(30, 40, 14, 7), box(56, 40, 14, 7), box(76, 40, 14, 7), box(10, 84, 14, 7), box(43, 84, 14, 7), box(76, 84, 14, 7), line(50, 47, 50, 60), line(50, 68, 50, 84), line(17, 47, 83, 47), line(17, 84, 83, 84)];
    case "fan":
      return [<path key="fan" d="M14 96 A36 36 0 0 1 86 96 Z M30 96 A20 20 0 0 1 70 96" fill={BOX} stroke={LINE} />, line(50, 96, 50, 60), line(50, 96, 25, 70), line(50, 96, 75, 70)];
    case "sheet":
      return [box(12, 34, 50, 10), line(12, 52, 88, 52), line(12, 60, 88, 60), line(12, 68, 88, 68), box(12, 76, 76, 24)];
    case "calendar":
      return [
        ...Array.from({ length: 5 }, (_, row) => Array.from({ length: 7 }, (_, column) => box(12 + column * 11, 40 + row * 13, 10, 12, `${row}-${column}`))).flat(),
      ];
    case "album":
      return [box(12, 36, 34, 28), box(54, 36, 34, 28), box(12, 72, 34, 28), box(54, 72, 34, 28)];
    case "text":
      return Array.from({ length: 9 }, (_, index) => line(12, 38 + index * 8, index % 3 === 2 ? 62 : 88, 38 + index * 8));
    default:
      return [box(12, 34, 76, 8), ...Array.from({ length: 7 }, (_, index) => line(12, 50 + index * 8, 88, 50 + index * 8)), line(40, 42, 40, 104)];
  }
}

export function PublicationThumbnail({ kind }: { kind: Thumbnail }) {
  return (
    <svg className="publication-thumbnail" viewBox="0 0 100 128" width={50} height={64} aria-hidden="true">
      <path d="M4 4 H80 L96 20 V124 H4 Z" fill={PAPER} stroke={LINE} strokeWidth={1.2} />
      <path d="M80 4 V20 H96" fill="none" stroke={LINE} strokeWidth={1.2} />
      <line x1={12} y1={14} x2={60} y2={14} stroke={LINE} strokeWidth={2.5} />
      <line x1={12} y1={22} x2={44} y2={22} stroke={LINE} strokeWidth={1.5} />
      {sketch(kind)}
    </svg>
  );
}
