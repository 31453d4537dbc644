// The tag that explains a box's colour marks while the pointer rests on
// them: each reason with the name of the person whose code causes it (a link
// to that person unless it is the box's own code) and how many persons the
// code marks.
import { useRef, useState } from "react";
import { MARK_TAG_HIDE_MS, MARK_TAG_MIN_WIDTH, MARK_TAG_SHOW_MS, markTagAbove } from "../../charts/treeBoxText";
import { Icon } from "../../kit/Icon";
import { personCount, type ColourMark } from "../colourCoding";
import { codingColourName, paletteColour } from "../../persons/colourPalette";

export interface MarkHover {
  marks: readonly ColourMark[];
  /** The box on screen, relative to the canvas. */
  box: { left: number; top: number; width: number; height: number };
  selected: boolean;
}

/** Shows after 450 ms (at once while another tag is up) and hides 250 ms after the pointer leaves. */
export function useMarkTag() {
  const [shown, setShown] = useState<MarkHover | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clear = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  return {
    shown,
    enter: (hover: MarkHover) => {
      clear();
      if (shown) setShown(hover);
      else timer.current = setTimeout(() => setShown(hover), MARK_TAG_SHOW_MS);
    },
    leave: () => {
      clear();
      timer.current = setTimeout(() => setShown(null), MARK_TAG_HIDE_MS);
    },
    keep: clear,
  };
}

export function MarkTag(props: { hover: MarkHover; canvasHeight: number; onSelect: (id: number) => void; onEnter: () => void; onLeave: () => void }) {
  const { box, marks, selected } = props.hover;
  const above = markTagAbove(selected, box.top, box.height, props.canvasHeight);
  const style = above
    ? { left: box.left, bottom: props.canvasHeight - box.top + 4, minWidth: MARK_TAG_MIN_WIDTH }
    : { left: box.left, top: box.top + box.height + 4, minWidth: MARK_TAG_MIN_WIDTH };
  return (
    <div className="mark-tag" role="tooltip" style={{ position: "absolute", ...style }} onMouseEnter={props.onEnter} onMouseLeave={props.onLeave}>
      {marks.flatMap((mark) =>
        mark.reasons.map((reason, index) => (
          <div key={`${mark.color}-${index}`} className="mark-reason">
            <span className="color-dot" style={{ background: paletteColour(mark.color) }} title={codingColourName(mark.color)} />{" "}
            {reason.before}
            {reason.own ? (
              <strong>{reason.name}</strong>
            ) : (
              <button type="button" className="link" onClick={() => props.onSelect(reason.personId)}>
                {reason.name}
              </button>
            )}
            {reason.after}
            <div className="mark-count">
              <Icon name="user" /> {personCount(reason.persons)}
            </div>
          </div>
        )),
      )}
    </div>
  );
}
