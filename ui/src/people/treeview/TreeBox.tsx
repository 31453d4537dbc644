// One box of the on-screen tree: a person (portrait or monogram, name, life
// span and colour marks) or an empty slot that invites adding a relative,
// drawn for the modern or the classic interface.
import { memo } from "react";
import { colourMarkText, type ColourMark } from "../colourCoding";
import { paletteColour } from "../colourPalette";
import { initialsOf } from "../personDisplay";
import type { LayoutNode } from "../../charts/layoutTypes";
import { boxNameLines, classicMarkStrips, modernMarkDots, modernPhotoSize, modernSlotLabel, type BoxInterface } from "../../charts/treeBoxText";
import { Silhouette } from "../../kit/Silhouette";

export interface TreeBoxProps {
  node: LayoutNode;
  ui: BoxInterface;
  selected: boolean;
  marks: readonly ColourMark[];
  photo?: string;
  photoPrivate: boolean;
  cropPortrait: boolean;
  onActivate: (node: LayoutNode) => void;
  onOpen?: (id: number) => void;
  /** The pointer came onto the node's marks (with their element) or left them. */
  onMarksHover?: (node: LayoutNode, element: SVGGElement | null) => void;
}

interface Frame {
  x: number;
  y: number;
  size: number;
  height: number;
}

function photoFrame(node: LayoutNode, ui: BoxInterface): Frame | null {
  if (node.kind === "minor") return null;
  if (ui === "modern") {
    const size = modernPhotoSize(node);
    return node.kind === "card"
      ? { x: (node.w - size) / 2, y: 0.11 * node.h, size, height: size }
      : { x: 11, y: (node.h - size) / 2, size, height: size };
  }
  return node.kind === "card" ? { x: (node.w - 44) / 2, y: 6, size: 44, height: 44 * 1.15 } : { x: 6, y: (node.h - 30 * 1.15) / 2, size: 30, height: 30 * 1.15 };
}

function Picture(props: { node: LayoutNode; ui: BoxInterface; frame: Frame; photo?: string; photoPrivate: boolean; crop: boolean }) {
  const { node, ui, frame } = props;
  const stand =
    ui === "modern" ? (
      <g className="tree-monogram">
        <rect x={frame.x} y={frame.y} width={frame.size} height={frame.size} rx={4} />
        <text x={frame.x + frame.size / 2} y={frame.y + frame.size / 2} dy="0.35em" textAnchor="middle" fontSize={frame.size * 0.38}>
          {initialsOf(node.label)}
        </text>
      </g>
    ) : (
      <g transform={`translate(${frame.x},${frame.y})`}>
        <Silhouette sex={node.sex} size={frame.size} />
      </g>
    );
  return (
    <>
      {stand}
      {props.photo && (
        <image
          href={props.photo}
          x={frame.x}
          y={frame.y}
          width={frame.size}
          height={frame.height}
          preserveAspectRatio={props.crop ? "xMidYMin slice" : "xMidYMid meet"}
          data-private={props.photoPrivate ? "" : undefined}
          className={props.photoPrivate ? "tree-photo private" : "tree-photo"}
        />
      )}
    </>
  );
}

function Marks({ node, ui, marks, onHover }: { node: LayoutNode; ui: BoxInterface; marks: readonly ColourMark[]; onHover?: (element: SVGGElement | null) => void }) {
  if (marks.length === 0) return null;
  const hover = {
    role: "img",
    "aria-label": colourMarkText(marks),
    onMouseEnter: (event: React.MouseEvent<SVGGElement>) => onHover?.(event.currentTarget),
    onMouseLeave: () => onHover?.(null),
  };
  if (ui === "modern")
    return (
      <g className="tree-marks" {...hover}>
        {modernMarkDots(node, marks.length).map((dot, index) => (
          <circle key={index} cx={dot.cx} cy={dot.cy} r={dot.r} fill={paletteColour(marks[index]!.color)} className="color-mark" />
        ))}
      </g>
    );
  return (
    <g className="tree-marks" {...hover}>
      {classicMarkStrips(node, marks.length).map((strip, index) => (
        <rect key={index} {...{ x: strip.x, y: strip.y, width: strip.w, height: strip.h }} fill={paletteColour(marks[index]!.color)} className="color-mark" />
      ))}
    </g>
  );
}

/** Drawn again only when its own properties change: a move to another person patches the few boxes that differ. */
export const TreeBox = memo(function TreeBox(props: TreeBoxProps) {
  const { node, ui } = props;
  const isSlot = node.id === null;
  const lines = isSlot ? [ui === "modern" ? modernSlotLabel(node.label) : node.label] : boxNameLines(node, ui);
  const frame = isSlot ? null : photoFrame(node, ui);
  const textX = node.kind === "card" || isSlot ? node.w / 2 : frame ? frame.x + frame.size + 8 : 10;
  const anchor = node.kind === "card" || isSlot ? "middle" : "start";
  // A child row keeps its name on the middle line: its years sit beside it, not below.
  const twoLines = node.sub && node.kind !== "minor";
  const nameTop = node.kind === "card" && frame ? frame.y + frame.height + (ui === "modern" ? 20 : 14) : twoLines ? node.h / 2 - 3 : node.h / 2 + 4;
  const lineGap = ui === "modern" ? 16 : 13;
  const classes = ["tree-node", `tree-${node.kind}`, isSlot ? "tree-slot" : "", props.selected ? "selected" : ""].filter(Boolean).join(" ");
  const activate = () => props.onActivate(node);

  return (
    <g
      className={classes}
      transform={`translate(${node.x},${node.y})`}
      role="button"
      tabIndex={0}
      aria-label={isSlot ? lines[0] : node.label}
      aria-current={props.selected && ui === "modern" ? true : undefined}
      data-key={node.key}
      onClick={(event) => {
        event.stopPropagation();
        activate();
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter" && ui === "modern" && node.id !== null && props.onOpen) props.onOpen(node.id);
        else if (event.key === "Enter" || event.key === " ") activate();
        else return;
        event.preventDefault();
      }}
    >
      <rect className="tree-box" width={node.w} height={node.h} rx={ui === "modern" ? 3 : 4} />
      {frame && <Picture node={node} ui={ui} frame={frame} photo={props.photo} photoPrivate={props.photoPrivate} crop={props.cropPortrait} />}
      {lines.map((line, index) => (
        <text key={index} className="tree-name" x={textX} y={isSlot ? node.h / 2 + 4 : nameTop + index * lineGap} textAnchor={anchor}>
          {line}
        </text>
      ))}
      {!isSlot && node.sub && node.kind !== "minor" && (
        <text className="tree-sub" x={textX} y={node.kind === "card" ? node.h - 10 : nameTop + lines.length * lineGap} textAnchor={anchor}>
          {node.sub}
        </text>
      )}
      {!isSlot && node.kind === "minor" && node.sub && ui === "modern" && (
        <text className="tree-sub" x={node.w - 8} y={node.h / 2 + 4} textAnchor="end">
          {node.sub}
        </text>
      )}
      {!isSlot && <Marks node={node} ui={ui} marks={props.marks} onHover={props.onMarksHover && ((element) => props.onMarksHover!(node, element))} />}
    </g>
  );
});
