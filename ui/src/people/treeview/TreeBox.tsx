// One box of the on-screen tree: a person (portrait or monogram, name, life
// span and colour marks) or an empty slot that invites adding a relative,
// drawn for the modern or the classic interface.
import { memo } from "react";
import { colourMarkText, type ColourMark } from "../colourCoding";
import { paletteColour } from "../../persons/colourPalette";
import type { LayoutNode } from "../../charts/layoutTypes";
import {
  boxTexts,
  classicMarkStrips,
  modernMarkDots,
  modernSlotLabel,
  photoFrame,
  slotDrawing,
  type BoxInterface,
  type BoxText,
  type BoxTextWidth,
  type PhotoFrame,
} from "../../charts/treeBoxText";
import { Silhouette } from "../../kit/Silhouette";

export interface TreeBoxProps {
  node: LayoutNode;
  ui: BoxInterface;
  selected: boolean;
  marks: readonly ColourMark[];
  /** Measures the box texts in the fonts they are drawn with. */
  textWidth: BoxTextWidth;
  photo?: string;
  /** The monogram drawn without a photo, from the name's parts. */
  initials: string;
  photoPrivate: boolean;
  cropPortrait: boolean;
  onActivate: (node: LayoutNode) => void;
  onOpen?: (id: number) => void;
  /** The pointer came onto the node's marks (with their element) or left them. */
  onMarksHover?: (node: LayoutNode, element: SVGGElement | null) => void;
}

function Picture(props: { node: LayoutNode; ui: BoxInterface; frame: PhotoFrame; photo?: string; initials: string; photoPrivate: boolean; crop: boolean }) {
  const { node, ui, frame } = props;
  const stand =
    ui === "modern" ? (
      <g className="tree-monogram">
        <rect x={frame.x} y={frame.y} width={frame.size} height={frame.size} rx={4} />
        <text x={frame.x + frame.size / 2} y={frame.y + frame.size / 2} dy="0.35em" textAnchor="middle" fontSize={frame.size * 0.38}>
          {props.initials}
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

function Line({ className, line }: { className: string; line: BoxText }) {
  return (
    <text className={className} x={line.x} y={line.y} textAnchor={line.anchor}>
      {line.text}
    </text>
  );
}

/** Drawn again only when its own properties change: a move to another person patches the few boxes that differ. */
export const TreeBox = memo(function TreeBox(props: TreeBoxProps) {
  const { node, ui } = props;
  const isSlot = node.id === null;
  const slot = isSlot ? slotDrawing(node, ui, props.textWidth) : null;
  const texts = isSlot ? null : boxTexts(node, ui, props.marks.length, props.textWidth);
  const frame = slot ? slot.photo : photoFrame(node, ui);
  const classes = ["tree-node", `tree-${node.kind}`, isSlot ? "tree-slot" : "", props.selected ? "selected" : ""].filter(Boolean).join(" ");
  const activate = () => props.onActivate(node);

  // The box's frame is the button: a button's drawn words would have to be
  // its name, and a box shows a monogram and a name cut to fit besides the
  // life span, so the words are drawn beside the button, hidden from
  // assistive technology, and the button carries the person's full name.
  const frameProps = {
    className: "tree-box",
    rx: ui === "modern" ? 3 : 4,
    role: "button",
    tabIndex: 0,
    "aria-label": slot ? (ui === "modern" ? modernSlotLabel(node.label) : node.label) : node.label,
    "aria-current": props.selected && ui === "modern" ? true : undefined,
    onKeyDown: (event: React.KeyboardEvent<SVGRectElement>) => {
      if (event.key === "Enter" && ui === "modern" && node.id !== null && props.onOpen) props.onOpen(node.id);
      else if (event.key === "Enter" || event.key === " ") activate();
      else return;
      event.preventDefault();
    },
  };

  return (
    <g
      className={classes}
      transform={`translate(${node.x},${node.y})`}
      data-key={node.key}
      data-person={node.id ?? undefined}
      onClick={(event) => {
        event.stopPropagation();
        activate();
      }}
    >
      {slot ? <rect {...frameProps} x={slot.frame.x} y={slot.frame.y} width={slot.frame.w} height={slot.frame.h} /> : <rect {...frameProps} width={node.w} height={node.h} />}
      <g className="tree-drawing" aria-hidden="true">
        {frame && <Picture node={node} ui={ui} frame={frame} photo={props.photo} initials={props.initials} photoPrivate={props.photoPrivate} crop={props.cropPortrait} />}
        {slot ? (
          <Line className="tree-name" line={slot.label} />
        ) : (
          <>
            {texts!.names.map((line, index) => (
              <Line key={index} className="tree-name" line={line} />
            ))}
            {texts!.sub && <Line className="tree-sub" line={texts!.sub} />}
          </>
        )}
      </g>
      {!isSlot && <Marks node={node} ui={ui} marks={props.marks} onHover={props.onMarksHover && ((element) => props.onMarksHover!(node, element))} />}
    </g>
  );
});
