// The classic interface's coloured toolbar pictures: small filled drawings
// on a 22 by 22 grid with a dark outline, and an outline-only variant for
// the plain signs (plus, minus, …).

const OUTLINE = "#2b2f38";

interface Shape {
  d: string;
  fill: string;
}

const PICTURES = {
  plan: [
    { d: "M3 4h16v14H3z", fill: "#f4f1e6" },
    { d: "M3 4h16v4H3z", fill: "#6f8fbf" },
    { d: "M6 11h4v4H6z", fill: "#e0b04c" },
  ],
  people: [
    { d: "M8 10a3 3 0 1 0 0-6 3 3 0 0 0 0 6z M2.5 18c0-3.5 2.5-5.5 5.5-5.5s5.5 2 5.5 5.5z", fill: "#7ea6dc" },
    { d: "M15 11a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5z M12 18c0-3 1.5-5 4-5s3.5 2 3.5 5z", fill: "#e3a3b6" },
  ],
  places: [
    { d: "M11 20s-6-5.5-6-10a6 6 0 0 1 12 0c0 4.5-6 10-6 10z", fill: "#d9574a" },
    { d: "M11 12a2 2 0 1 0 0-4 2 2 0 0 0 0 4z", fill: "#ffffff" },
  ],
  media: [
    { d: "M2.5 4.5h17v13h-17z", fill: "#bfe0f5" },
    { d: "M2.5 15l5-5 4 4 3-3 5 5v1.5h-17z", fill: "#5c9a4f" },
    { d: "M15 9a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3z", fill: "#f2c94c" },
  ],
  sources: [
    { d: "M5 2.5h8l4 4v13H5z", fill: "#fbf6ea" },
    { d: "M13 2.5v4h4z", fill: "#cfc0a0" },
    { d: "M7.5 10h7v1.5h-7z M7.5 13h7v1.5h-7z M7.5 16h5v1.5h-5z", fill: "#8a5a2b" },
  ],
  publish: [
    { d: "M4 3h11v16H4z", fill: "#ffffff" },
    { d: "M7 3h11v16H7z", fill: "#e3e7ee" },
    { d: "M9.5 7h6v1.5h-6z M9.5 10h6v1.5h-6z M9.5 13h4v1.5h-4z", fill: "#4d5567" },
  ],
  note: [
    { d: "M4 3h14v11l-5 5H4z", fill: "#fcf0a8" },
    { d: "M13 19v-5h5z", fill: "#e2cf6a" },
  ],
  "web-link": [
    { d: "M11 19.5a8.5 8.5 0 1 0 0-17 8.5 8.5 0 0 0 0 17z", fill: "#7fb6e8" },
    { d: "M3 11h16 M11 2.5c2.3 2.3 3.3 5.3 3.3 8.5s-1 6.2-3.3 8.5c-2.3-2.3-3.3-5.3-3.3-8.5s1-6.2 3.3-8.5z", fill: "none" },
  ],
  task: [
    { d: "M4 3h14v16H4z", fill: "#ffffff" },
    { d: "M6.5 8l2 2 4-4 M6.5 14l2 2 4-4", fill: "none" },
  ],
  "zoom-in": [
    { d: "M9.5 16a6.5 6.5 0 1 0 0-13 6.5 6.5 0 0 0 0 13z", fill: "#dfeafc" },
    { d: "M14 14l5.5 5.5 M9.5 6.5v6 M6.5 9.5h6", fill: "none" },
  ],
  "zoom-out": [
    { d: "M9.5 16a6.5 6.5 0 1 0 0-13 6.5 6.5 0 0 0 0 13z", fill: "#dfeafc" },
    { d: "M14 14l5.5 5.5 M6.5 9.5h6", fill: "none" },
  ],
  pedigree: [
    { d: "M2 9h5v4H2z", fill: "#7ea6dc" },
    { d: "M13 3h7v4h-7z", fill: "#7ea6dc" },
    { d: "M13 15h7v4h-7z", fill: "#e3a3b6" },
    { d: "M7 11h3 M10 5v12 M10 5h3 M10 17h3", fill: "none" },
  ],
  family: [
    { d: "M2 3h7v5H2z", fill: "#7ea6dc" },
    { d: "M13 3h7v5h-7z", fill: "#e3a3b6" },
    { d: "M7.5 14h7v5h-7z", fill: "#b6b9c0" },
    { d: "M9 5.5h4 M11 5.5V14", fill: "none" },
  ],
  unlink: [
    { d: "M3 9.5l4-4 3 3-4 4z M12 13.5l4-4 3 3-4 4z", fill: "#b6b9c0" },
    { d: "M3 3l16 16", fill: "none" },
  ],
  delete: [
    { d: "M5 6h12l-1 13H6z", fill: "#e06a5c" },
    { d: "M3.5 6h15 M8.5 6V3.5h5V6", fill: "none" },
  ],
  duplicate: [
    { d: "M3 3h11v11H3z", fill: "#ffffff" },
    { d: "M8 8h11v11H8z", fill: "#dfeafc" },
  ],
  facts: [
    { d: "M3 3h16v16H3z", fill: "#ffffff" },
    { d: "M3 3h16v4H3z", fill: "#c4cddb" },
    { d: "M6 10h10 M6 13h10 M6 16h7", fill: "none" },
  ],
  "new-person": [
    { d: "M9 10a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7z M2.5 19c0-4 3-6 6.5-6s6.5 2 6.5 6z", fill: "#7ea6dc" },
    { d: "M17 11a4 4 0 1 0 0-.01z", fill: "#5c9a4f" },
    { d: "M17 12.5v3 M15.5 14h3", fill: "none" },
  ],
  citation: [
    { d: "M4 3h11l3 3v13H4z", fill: "#fbf6ea" },
    { d: "M7 9h3v3.5H7.5C7.5 14 8 15 9.5 15.5 M12 9h3v3.5h-2.5c0 1.5.5 2.5 2 3", fill: "none" },
  ],
  add: [{ d: "M11 19.5a8.5 8.5 0 1 0 0-17 8.5 8.5 0 0 0 0 17z", fill: "#5c9a4f" }, { d: "M11 6.5v9 M6.5 11h9", fill: "none" }],
  print: [
    { d: "M6 3h10v5H6z", fill: "#ffffff" },
    { d: "M2.5 8h17v8h-17z", fill: "#9aa3b2" },
    { d: "M6 13h10v6H6z", fill: "#ffffff" },
  ],
} satisfies Record<string, Shape[]>;

const SIGNS = {
  plus: "M11 4v14 M4 11h14",
  minus: "M4 11h14",
  up: "M11 18V4 M5 10l6-6 6 6",
  down: "M11 4v14 M5 12l6 6 6-6",
} as const;

export type ToolbarPictureName = keyof typeof PICTURES;
export type ToolbarSignName = keyof typeof SIGNS;

export function ToolbarPicture({ name }: { name: ToolbarPictureName }) {
  const shapes: Shape[] = PICTURES[name];
  return (
    <svg className="ws-svg" width="22" height="22" viewBox="0 0 22 22" aria-hidden="true" focusable="false" data-picture={name}>
      {shapes.map((shape, index) => (
        <path key={index} d={shape.d} fill={shape.fill} stroke={OUTLINE} strokeWidth="1.2" strokeLinecap="round" strokeLinejoin="round" />
      ))}
    </svg>
  );
}

/** A plain sign drawn as an outline, without fill. */
export function ToolbarSign({ name }: { name: ToolbarSignName }) {
  return (
    <svg className="ws-svg" width="22" height="22" viewBox="0 0 22 22" aria-hidden="true" focusable="false" data-picture={name}>
      <path d={SIGNS[name]} fill="none" stroke={OUTLINE} strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
