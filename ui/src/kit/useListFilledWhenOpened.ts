// A choice list of people on a large tree: drawing a hundred thousand
// options holds the window for seconds, so a long list holds only the chosen
// entry until the person opens it (focus or a press). The returned key
// changes when the whole list comes: options rendered under a new key are
// built in one pass, where React would place options added to a list
// already on screen each by walking the ones after it — tens of seconds for
// a hundred thousand.
import { useState } from "react";

export interface ListFilledWhenOpened<T> {
  /** The entries to draw now. */
  shown: readonly T[];
  /** The key to render the options under. */
  key: string;
  /** Handlers for the select: either asks for the whole list. */
  onFocus: () => void;
  onPointerDown: () => void;
}

export function useListFilledWhenOpened<T>(entries: readonly T[], isChosen: (entry: T) => boolean, limit: number): ListFilledWhenOpened<T> {
  const [asked, setAsked] = useState(false);
  const whole = asked || entries.length <= limit;
  // Whole, the list keeps its identity, so options drawn from it are not drawn again.
  const shown = whole ? entries : entries.filter(isChosen);
  const ask = () => setAsked(true);
  return { shown, key: `${whole}:${entries.length === 0}`, onFocus: ask, onPointerDown: ask };
}
