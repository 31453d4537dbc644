// The Color Coding popup: colours the selected person, all their ancestors
// (one colour or a four-colour preset over the lines) or all their
// descendants. Every change is sent at once; the back end keeps the codes
// and works out which persons they mark.
import { useEffect, useRef, useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { useIsModernInterface } from "../../kit/interface";
import { codeOf, matchingPreset, presetTexts, toggledColours, type ColourCode, type ColourScheme } from "../colourCoding";
import { codingColourName, FOUR_COLOUR_PRESETS, PALETTE } from "../../persons/colourPalette";

export interface ColorCodingButtonProps {
  personId: number | null;
  personName: string;
  revision: number;
  onChanged: () => void;
  disabled?: boolean;
}

function ColourWheel() {
  return (
    <svg className="colour-wheel" width="22" height="22" viewBox="-11 -11 22 22" aria-hidden="true">
      {PALETTE.map((entry, index) => (
        <rect key={entry.value} x={-2.5} y={-10} width={5} height={6} fill={entry.colour} transform={`rotate(${index * 45})`} />
      ))}
    </svg>
  );
}

function SwatchGroup(props: {
  name: string;
  chosen: readonly string[];
  several: boolean;
  busy: boolean;
  onNone: () => void;
  onColour: (colour: string) => void;
}) {
  return (
    <div className="swatches" role="group" aria-label={props.name}>
      <button type="button" className="swatch none" aria-label={`${props.name}: No Color`} disabled={props.busy || props.chosen.length === 0} onClick={props.onNone}>
        ×
      </button>
      {PALETTE.map((entry) => {
        const chosen = props.chosen.includes(entry.value);
        const name = codingColourName(entry.value);
        return (
          <button
            key={entry.value}
            type="button"
            className="swatch"
            role={props.several ? "checkbox" : "radio"}
            aria-checked={chosen}
            aria-label={name}
            title={name}
            disabled={props.busy}
            style={{ background: entry.colour }}
            onClick={() => props.onColour(entry.value)}
          >
            {chosen ? "✓" : ""}
          </button>
        );
      })}
    </div>
  );
}

// Offered only once the code exists.
function IncludeDescendants(props: { code: ColourCode | undefined; checked: boolean; busy: boolean; onChange: (wide: boolean) => void }) {
  return (
    <label>
      <input type="checkbox" checked={props.checked} disabled={!props.code || props.busy} onChange={(event) => props.onChange(event.target.checked)} />
      Include ancestors' descendants
    </label>
  );
}

export function ColorCodingButton({ personId, personName, revision, onChanged, disabled }: ColorCodingButtonProps) {
  const modern = useIsModernInterface();
  const [open, setOpen] = useState(false);
  const holder = useRef<HTMLDivElement>(null);
  const codesQuery = useCommandQuery<ColourCode[]>("color_codes", {}, revision, open);
  const action = useCommandAction(onChanged);
  const codes = codesQuery.data ?? [];
  const id = personId ?? 0;
  const own = codeOf(codes, id, "person");
  const ancestors = codeOf(codes, id, "ancestors");
  const fourColour = codeOf(codes, id, "fourColor");
  const descendants = codeOf(codes, id, "descendants");
  const [ancestorsWide, setAncestorsWide] = useState(false);
  const [fourWide, setFourWide] = useState(false);

  useEffect(() => {
    setAncestorsWide(ancestors?.includeDescendants ?? false);
    setFourWide(fourColour?.includeDescendants ?? false);
  }, [personId, ancestors?.includeDescendants, fourColour?.includeDescendants]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!holder.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && setOpen(false);
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const send = (scheme: ColourScheme, colors: string[], includeDescendants = false) =>
    void action.run(async () => {
      await invoke("set_color_code", { personId: id, scheme, colors, includeDescendants });
      codesQuery.refresh();
    });
  // The check box re-sends the stored colours with the new flag.
  const widen = (scheme: ColourScheme, code: ColourCode | undefined, show: (wide: boolean) => void) => (wide: boolean) => {
    show(wide);
    send(scheme, code?.colors ?? [], wide);
  };
  const clearAll = () => {
    setOpen(false);
    void action.run(() => invoke("clear_all_colors", {}));
  };

  const preset = matchingPreset(fourColour?.colors ?? []);
  return (
    <div className="color-coding" ref={holder}>
      <button
        type="button"
        className="color-coding-button"
        title={modern ? "Color Coding: colour this person, their ancestors or descendants in the tree" : "Color Coding"}
        disabled={disabled || personId === null}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {modern ? "Color Coding" : (
          <>
            <ColourWheel />
            <span>Color Coding ▾</span>
          </>
        )}
      </button>
      {open && personId !== null && (
        <div className="color-coding-popup" role="dialog" aria-label={`Color Coding for ${personName}`}>
          {action.error && <p className="error-line" role="alert">{action.error}</p>}
          <h3>Current Person (up to 8 colors)</h3>
          <SwatchGroup
            name="Current Person"
            chosen={own?.colors ?? []}
            several
            busy={action.busy}
            onNone={() => send("person", [])}
            onColour={(colour) => send("person", toggledColours(own?.colors ?? [], colour))}
          />
          <h3>All Ancestors (1 color)</h3>
          <SwatchGroup
            name="All Ancestors"
            chosen={ancestors?.colors ?? []}
            several={false}
            busy={action.busy}
            onNone={() => send("ancestors", [], ancestorsWide)}
            onColour={(colour) => send("ancestors", [colour], ancestorsWide)}
          />
          <IncludeDescendants code={ancestors} checked={ancestorsWide} busy={action.busy} onChange={widen("ancestors", ancestors, setAncestorsWide)} />
          <h3>All Ancestors (4 colors)</h3>
          <div className="presets" role="group" aria-label="All Ancestors (4 colors)">
            <button type="button" disabled={!fourColour || action.busy} onClick={() => send("fourColor", [], fourWide)}>
              No Color
            </button>
            {FOUR_COLOUR_PRESETS.map((colours, index) => {
              const texts = presetTexts(index);
              return (
                <button
                  key={index}
                  type="button"
                  role="radio"
                  aria-checked={preset === index}
                  title={texts.title}
                  disabled={action.busy}
                  onClick={() => send("fourColor", [...colours], fourWide)}
                >
                  {texts.label}
                </button>
              );
            })}
          </div>
          <IncludeDescendants code={fourColour} checked={fourWide} busy={action.busy} onChange={widen("fourColor", fourColour, setFourWide)} />
          <h3>All Descendants</h3>
          <SwatchGroup
            name="All Descendants"
            chosen={descendants?.colors ?? []}
            several={false}
            busy={action.busy}
            onNone={() => send("descendants", [])}
            onColour={(colour) => send("descendants", [colour])}
          />
          <button type="button" className="clear-colours" disabled={codes.length === 0 || action.busy} onClick={clearAll}>
            Clear All Colors
          </button>
        </div>
      )}
    </div>
  );
}
