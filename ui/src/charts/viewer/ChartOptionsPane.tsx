// The chart viewer's options pane: every option of the chart in its group,
// the saving of the chart and of the kind's settings, and the person
// locator. The pane only edits; the viewer rebuilds from what it hands up.
import { useId, useState, type ReactNode } from "react";
import { OptionGroup } from "../../kit/OptionGroup";
import { chartKind, PAPER_SIZES, type ChartKindId } from "../engine/chartKinds";
import { defaultChartOptions, isHexColor, isPlainObject, type ChartOptions, type ChartPageLayout } from "../engine/chartOptions";
import { chartSpacing } from "../layouts/chartSpacing";
import { Check, Choice, ColorBox, NumberBox, Row, TextBox } from "./optionControls";
import { personChoiceLabel, type ChartPersonChoice } from "./personLocator";
import { useListFilledWhenOpened } from "../../kit/useListFilledWhenOpened";

const PEDIGREE_KINDS: readonly ChartKindId[] = ["verticalPedigree", "hourglass", "horizontalHourglass"];
const BOX_TYPES = [
  ["root", "Primary person"],
  ["male", "Male"],
  ["female", "Female"],
  ["unknown", "Unknown sex"],
  ["empty", "Empty branch"],
] as const;
const ELEMENTS = [
  ["title", "Chart title"],
  ["name", "Names"],
  ["detail", "Dates and years"],
  ["place", "Places"],
  ["label", "Labels and notes"],
] as const;
const FRAME_STYLES = [
  ["thick", "Thick line"],
  ["thin", "Thin line"],
  ["double", "Double line"],
  ["thickThin", "Thick and thin"],
  ["rounded", "Rounded corners"],
  ["dashed", "Dashed"],
  ["corners", "Corner brackets"],
  ["ornate", "Double line with corner rosettes"],
] as const;
/** Lists of a person longer than this are filled in only once the list is opened. */
const FULL_LIST_LIMIT = 5000;
/**
 * The locator's list changes with every chart built, and a thousand options
 * take the browser about a tenth of a second to make and measure, so it is
 * filled in at once only while short.
 */
const LOCATOR_LIST_LIMIT = 500;

export interface ChartOptionsPaneProps {
  kind: ChartKindId;
  options: ChartOptions;
  onChange: (options: ChartOptions) => void;
  rootId: number | null;
  onRootChange: (id: number | null) => void;
  selectedId: number | null;
  people: readonly ChartPersonChoice[];
  preparerLines: readonly string[];
  onBackgroundFile: (file: File) => void;
  savedName: string;
  onSavedNameChange: (name: string) => void;
  fromSaved: boolean;
  onSaveChart: () => void;
  onDefaults: () => void;
  onSaveSettings: () => void;
  onUseSavedSettings: () => void;
  /** The locator: the people on the chart and their boxes; absent while no chart is drawn. */
  locator: {
    people: readonly ChartPersonChoice[];
    instances: ReadonlyMap<number, readonly string[]>;
    highlight: string | null;
    onHighlight: (key: string | null) => void;
  } | null;
  head?: ReactNode;
}

function ChoiceOptions({ people }: { people: readonly ChartPersonChoice[] }) {
  return people.map((person) => (
    <option key={person.id} value={person.id}>
      {personChoiceLabel(person)}
    </option>
  ));
}

function PersonList(props: {
  label: string;
  value: number | null;
  people: readonly ChartPersonChoice[];
  onChange: (id: number | null) => void;
  placeholder: string;
  fullListLimit?: number;
}) {
  const id = useId();
  const list = useListFilledWhenOpened(props.people, (person) => person.id === props.value, props.fullListLimit ?? FULL_LIST_LIMIT);
  return (
    <div className="chart-option">
      <label htmlFor={id}>{props.label}</label>
      <select
        id={id}
        value={props.value === null ? "" : String(props.value)}
        onFocus={list.onFocus}
        onPointerDown={list.onPointerDown}
        onChange={(event) => props.onChange(event.target.value === "" ? null : Number(event.target.value))}
      >
        <option value="">{props.placeholder}</option>
        <ChoiceOptions key={list.key} people={list.shown} />
      </select>
    </div>
  );
}

export function ChartOptionsPane(props: ChartOptionsPaneProps) {
  const { kind, options } = props;
  const info = chartKind(kind);
  const relationship = kind === "relationship";
  const pedigree = PEDIGREE_KINDS.includes(kind);
  const set = (patch: Partial<ChartOptions>) => props.onChange({ ...options, ...patch });
  const [boxType, setBoxType] = useState<string>("root");
  const [element, setElement] = useState<string>("name");

  const spacing = chartSpacing(options, kind === "horizontalHourglass");
  const custom = options.spacing === "custom";
  const spacingBox = (label: string, key: keyof ChartOptions["customSpacing"], computed: number) => (
    <NumberBox
      label={label}
      value={options.customSpacing[key]}
      min={0}
      max={720}
      optional
      placeholder={String(Math.round(computed * 10) / 10)}
      onChange={(value) => set({ customSpacing: { ...options.customSpacing, [key]: value } })}
    />
  );

  const styleOf = (type: string): Record<string, unknown> => (isPlainObject(options.boxStyles[type]) ? (options.boxStyles[type] as Record<string, unknown>) : {});
  const style = styleOf(boxType);
  const setStyle = (patch: Record<string, unknown> | null) => {
    const next = { ...options.boxStyles };
    if (patch === null) delete next[boxType];
    else next[boxType] = { ...style, ...patch };
    set({ boxStyles: next });
  };
  const font = options.fonts[element] ?? {};
  const setFont = (patch: Record<string, unknown> | null) => {
    const next = { ...options.fonts };
    if (patch === null) delete next[element];
    else next[element] = { ...font, ...patch };
    set({ fonts: next });
  };
  const background = options.background;
  const setBackground = (patch: Partial<ChartOptions["background"]>) => set({ background: { ...background, ...patch } });
  const fontSizeDefault = element === "title" ? Math.max(9, 1.25 * options.fontSize) : element === "detail" || element === "place" ? Math.max(5, options.fontSize - 1) : options.fontSize;
  const book = options.layout === "book";
  const locator = props.locator;
  const located = locator?.highlight ? [...locator.instances].find(([, keys]) => keys.includes(locator.highlight!)) : undefined;

  return (
    <div className="chart-options" aria-label={`${info.label} Options`} role="form">
      <h2>{info.label} Options</h2>
      {props.head}
      <OptionGroup legend={relationship ? "People" : "Primary person"}>
        {relationship && (
          <PersonList label="Relation from" value={options.relationFrom} people={props.people} placeholder="Select a person…" onChange={(id) => set({ relationFrom: id })} />
        )}
        <PersonList label={relationship ? "Relation to" : "Primary person"} value={props.rootId} people={props.people} placeholder="Select a person…" onChange={props.onRootChange} />
        {props.selectedId !== null && props.selectedId !== props.rootId && (
          <button type="button" onClick={() => props.onRootChange(props.selectedId)}>
            Use selected person
          </button>
        )}
      </OptionGroup>

      <OptionGroup legend="Chart">
        <TextBox label="Chart title" value={options.title} placeholder="Automatic title" onChange={(title) => set({ title })} />
        {!relationship && (
          <>
            <Choice
              label="Spacing"
              value={options.spacing}
              choices={[["perfect", "Perfect"], ["collapsed", "Collapsed"], ["squished", "Squished"], ["custom", "Custom"]]}
              onChange={(value) => set({ spacing: value })}
            />
            {custom && spacingBox("Space between generations (pt)", "generation", spacing.row)}
            {custom && spacingBox("Space between boxes in a family (pt)", "box", spacing.cross)}
            {custom && kind !== "familyTree" && spacingBox("Space between families (pt)", "family", spacing.family)}
            {custom && (pedigree || kind === "extendedFamily") && spacingBox("Space between spouses (pt)", "spouse", spacing.spouse)}
            {kind === "horizontalHourglass" && (
              <>
                <Choice label="Overlap" value={options.overlap} choices={[["none", "No Overlap"], ["columns", "Columns Overlap"]]} onChange={(overlap) => set({ overlap })} />
                <Choice
                  label="Align nodes"
                  value={options.alignNodes}
                  choices={[["top", "Top"], ["center", "Center"], ["bezier", "Bezier"], ["straight", "Straight"]]}
                  onChange={(alignNodes) => set({ alignNodes })}
                />
              </>
            )}
            <NumberBox
              label={info.descendants ? "Generations: Ancestors" : "Generations"}
              value={options.generations}
              min={kind === "bowtie" || kind === "familyTree" ? 1 : 0}
              max={15}
              integer
              onChange={(value) => set({ generations: value ?? options.generations })}
            />
            {info.descendants && (
              <NumberBox label="Generations: Descendants" value={options.descendantGenerations} min={0} max={15} integer onChange={(value) => set({ descendantGenerations: value ?? options.descendantGenerations })} />
            )}
            {kind !== "extendedFamily" && <Check label="Include empty branches" checked={options.includeEmptyBranches} onChange={(value) => set({ includeEmptyBranches: value })} />}
            {kind === "hourglass" && <Check label="Last descendant generation vertically" checked={options.lastGenerationVertical} onChange={(value) => set({ lastGenerationVertical: value })} />}
            {(kind === "verticalPedigree" || kind === "hourglass") && (
              <Check label="Show generation labels" checked={options.showGenerationLabels} onChange={(value) => set({ showGenerationLabels: value })} />
            )}
            {(pedigree || kind === "bowtie") && (
              <Check label="Include siblings of primary individual" checked={options.includeSiblings} onChange={(value) => set({ includeSiblings: value })} />
            )}
            {pedigree && <Check label="Include spouses of primary individual" checked={options.includeSpouses} onChange={(value) => set({ includeSpouses: value })} />}
            {kind !== "extendedFamily" && <Check label="Include duplicate ancestor lines" checked={options.duplicateAncestors} onChange={(value) => set({ duplicateAncestors: value })} />}
            {kind === "extendedFamily" && <Check label="Include all individuals" checked={options.includeAllIndividuals} onChange={(value) => set({ includeAllIndividuals: value })} />}
          </>
        )}
        {relationship && (
          <>
            <Check label="Display relationship label for each node" checked={options.relationshipLabels} onChange={(value) => set({ relationshipLabels: value })} />
            <Check label="Show thumbnail" checked={options.pictures} onChange={(value) => set({ pictures: value })} />
            <Check label="Include civil/canon information" checked={options.civilCanon} onChange={(value) => set({ civilCanon: value })} />
            <Check label="Display short place names" checked={options.shortPlaceNames} onChange={(value) => set({ shortPlaceNames: value })} />
            <Check label="Automatically reduce font size as needed" checked={options.autoReduceFont} onChange={(value) => set({ autoReduceFont: value })} />
            <Check label="Include preparer information" checked={options.includePreparer} onChange={(value) => set({ includePreparer: value })} />
            {props.preparerLines.length === 0 && <p className="chart-hint">Enter your name and address in Tools › User Information.</p>}
          </>
        )}
      </OptionGroup>

      <OptionGroup legend="Items to Include">
        <Choice
          label="Box content"
          value={options.content}
          choices={[["name", "Name"], ["years", "Name and birth – death years"], ["dates", "Name, birth, marriage and death dates"], ["full", "Name, dates and places"]]}
          onChange={(content) => set({ content })}
        />
        {(options.content === "dates" || options.content === "full") && <Check label="Include marriage" checked={options.includeMarriage} onChange={(value) => set({ includeMarriage: value })} />}
        {options.content === "full" && !relationship && <Check label="Short place names" checked={options.shortPlaceNames} onChange={(value) => set({ shortPlaceNames: value })} />}
        {!relationship && <Check label="Pictures" checked={options.pictures} onChange={(value) => set({ pictures: value })} />}
        {options.pictures && (
          <>
            <NumberBox label="Picture width (inches)" value={options.pictureWidth} min={0.3} max={2} step={0.05} onChange={(value) => set({ pictureWidth: value ?? options.pictureWidth })} />
            <Check label="Use silhouettes" checked={options.useSilhouettes} onChange={(value) => set({ useSilhouettes: value })} />
          </>
        )}
      </OptionGroup>

      <OptionGroup legend="Box and Line Styles">
        <Check label="Color person boxes by gender" checked={options.colorBySex} onChange={(value) => set({ colorBySex: value })} />
        <Check label="Rounded boxes" checked={options.roundedBoxes} onChange={(value) => set({ roundedBoxes: value })} />
        <Choice label="Box border" value={options.boxBorder} choices={[0.5, 1, 1.5, 2, 3].map((width) => [width, `${width} pt`] as const)} onChange={(boxBorder) => set({ boxBorder })} />
        <Choice label="Lines" value={options.lineWidth} choices={[0.5, 0.75, 1, 1.5, 2].map((width) => [width, `${width} pt`] as const)} onChange={(lineWidth) => set({ lineWidth })} />
        <ColorBox label="Line color" value={isHexColor(options.lineColor) ? options.lineColor : "#000000"} onChange={(lineColor) => set({ lineColor })} />
        <Choice
          label="Box style for"
          value={boxType}
          choices={BOX_TYPES.map(([type, label]) => [type, Object.keys(styleOf(type)).length > 0 ? `${label} (custom)` : label] as const)}
          onChange={setBoxType}
        />
        <Row>
          <Choice
            label="Shape"
            value={String(style.shape ?? (options.roundedBoxes ? "rounded" : "rectangle"))}
            choices={[["rectangle", "Rectangle"], ["rounded", "Rounded"], ["pill", "Large rounded corners"], ["bevel", "Cut corners"]]}
            onChange={(shape) => setStyle({ shape })}
          />
          <ColorBox label="Fill" value={isHexColor(style.fill) ? style.fill : "#ffffff"} onChange={(fill) => setStyle({ fill })} />
          <ColorBox label="Border color" value={isHexColor(style.border) ? style.border : "#000000"} onChange={(border) => setStyle({ border })} />
          <Choice
            label="Border"
            value={String(style.borderStyle ?? (boxType === "empty" ? "dashed" : "solid"))}
            choices={[["solid", "Solid"], ["dashed", "Dashed"], ["dotted", "Dotted"], ["none", "None"]]}
            onChange={(borderStyle) => setStyle({ borderStyle })}
          />
          <NumberBox
            label="Border width"
            value={typeof style.borderWidth === "number" ? style.borderWidth : options.boxBorder}
            min={0.5}
            max={4}
            step={0.5}
            onChange={(borderWidth) => setStyle({ borderWidth })}
          />
          <Check label="Shadow" checked={style.shadow === true} onChange={(shadow) => setStyle({ shadow })} />
          <button type="button" disabled={Object.keys(style).length === 0} onClick={() => setStyle(null)}>
            Reset box style
          </button>
        </Row>
        <Check label="Chart border" checked={options.chartBorder} onChange={(value) => set({ chartBorder: value })} />
        {options.chartBorder && (
          <>
            <Choice label="Border style" value={options.frameStyle} choices={FRAME_STYLES} onChange={(frameStyle) => set({ frameStyle })} />
            <ColorBox label="Border color" value={isHexColor(options.frameColor) ? options.frameColor : "#000000"} onChange={(frameColor) => set({ frameColor })} />
          </>
        )}
      </OptionGroup>

      <OptionGroup legend="Fonts">
        <Choice label="Font" value={options.fontFamily === "serif" ? "serif" : "sans"} choices={[["sans", "Roboto"], ["serif", "Noto Serif"]]} onChange={(fontFamily) => set({ fontFamily })} />
        <Choice label="Size" value={options.fontSize} choices={[6, 7, 8, 9, 10, 11, 12, 14].map((size) => [size, `${size} pt`] as const)} onChange={(fontSize) => set({ fontSize })} />
        <Choice
          label="Font for"
          value={element}
          choices={ELEMENTS.map(([key, label]) => [key, options.fonts[key] && Object.keys(options.fonts[key]).length > 0 ? `${label} (custom)` : label] as const)}
          onChange={setElement}
        />
        <Row>
          <NumberBox
            label="Element size"
            value={typeof font.size === "number" ? font.size : fontSizeDefault}
            min={4}
            max={72}
            step={0.5}
            onChange={(size) => setFont({ size })}
          />
          <Check label="Bold" checked={typeof font.bold === "boolean" ? font.bold : element === "title" || element === "name"} onChange={(bold) => setFont({ bold })} />
          <Check label="Italic" checked={font.italic === true} onChange={(italic) => setFont({ italic })} />
          <ColorBox label="Color" value={isHexColor(font.color) ? font.color : "#000000"} onChange={(color) => setFont({ color })} />
          <button type="button" disabled={Object.keys(font).length === 0} onClick={() => setFont(null)}>
            Reset font
          </button>
        </Row>
      </OptionGroup>

      <OptionGroup legend="Background">
        <Choice
          label="Background"
          value={background.kind}
          choices={[["none", "None"], ["color", "Color"], ["gradient", "Gradient"], ["image", "Picture"]]}
          disabledChoices={background.image === "" ? ["image"] : []}
          onChange={(value) => setBackground({ kind: value })}
        />
        {background.kind === "color" && <ColorBox label="Color" value={background.color} onChange={(color) => setBackground({ color })} />}
        {background.kind === "gradient" && (
          <>
            <ColorBox label="From" value={background.color} onChange={(color) => setBackground({ color })} />
            <ColorBox label="To" value={background.color2} onChange={(color2) => setBackground({ color2 })} />
            <Choice
              label="Direction"
              value={background.direction}
              choices={[["vertical", "Top to bottom"], ["horizontal", "Left to right"], ["diagonal", "Diagonal"], ["radial", "From the center"]]}
              onChange={(direction) => setBackground({ direction })}
            />
          </>
        )}
        <div className="chart-option">
          <label>
            Picture{" "}
            <input
              type="file"
              accept="image/png,image/jpeg,image/gif,image/webp"
              onChange={(event) => {
                const file = event.target.files?.[0];
                if (file) props.onBackgroundFile(file);
                event.target.value = "";
              }}
            />
          </label>
        </div>
        {background.kind === "image" && (
          <>
            <Choice
              label="Picture fit"
              value={background.fit}
              choices={[["fill", "Fill (crop to the page)"], ["fit", "Fit (whole picture)"], ["stretch", "Stretch"], ["center", "Center (actual size)"], ["tile", "Tile"]]}
              onChange={(fit) => setBackground({ fit })}
            />
            <NumberBox
              label="Opacity (%)"
              value={Math.round(background.opacity * 100)}
              min={5}
              max={100}
              step={5}
              onChange={(value) => setBackground({ opacity: (value ?? 100) / 100 })}
            />
            <button type="button" onClick={() => setBackground({ kind: "none", image: "", imageW: 0, imageH: 0 })}>
              Remove picture
            </button>
          </>
        )}
      </OptionGroup>

      <OptionGroup legend="Privacy">
        <Check label="Include private facts and people" checked={options.includePrivate} onChange={(value) => set({ includePrivate: value })} />
        <Check label="Privatize living people" checked={options.privatizeLiving} onChange={(value) => set({ privatizeLiving: value })} />
      </OptionGroup>

      <OptionGroup legend="Page Setup">
        <Choice<ChartPageLayout>
          label="Layout"
          value={options.layout}
          choices={[
            ["poster", "Poster (actual size over several pages)"],
            ["fit", "Fit to one page"],
            ...(info.generationsPerPage ? ([["book", "Book (generations per page)"]] as const) : []),
          ]}
          onChange={(layout) => set({ layout })}
        />
        {book && <NumberBox label="Generations per page" value={options.generationsPerPage} min={2} max={8} integer onChange={(value) => set({ generationsPerPage: value ?? options.generationsPerPage })} />}
        {options.layout !== "fit" && (
          <NumberBox label={book ? "Largest scale (%)" : "Scale (%)"} value={options.scale} min={10} max={400} step={5} onChange={(value) => set({ scale: value ?? options.scale })} />
        )}
        <Choice label="Paper" value={options.paper} choices={PAPER_SIZES.map((paper) => [paper.key, paper.label] as const)} onChange={(paper) => set({ paper })} />
        <Choice label="Orientation" value={options.orientation} choices={[["portrait", "Portrait"], ["landscape", "Landscape"]]} onChange={(orientation) => set({ orientation })} />
        <NumberBox label="Margins (inches)" value={options.margin} min={0} max={2} step={0.25} onChange={(value) => set({ margin: value ?? options.margin })} />
        {!relationship && <Check label="Center tree on page" checked={options.centerTree} onChange={(value) => set({ centerTree: value })} />}
        <Check label="Page numbers" checked={options.pageNumbers || book} disabled={book} onChange={(value) => set({ pageNumbers: value })} />
      </OptionGroup>

      <OptionGroup legend="Save Chart">
        <TextBox label="Saved chart name" value={props.savedName} onChange={props.onSavedNameChange} />
        <div className="chart-option-buttons">
          <button type="button" onClick={props.onSaveChart}>
            {props.fromSaved ? "Update Saved Chart" : "Save Chart"}
          </button>
          <button type="button" onClick={props.onDefaults}>
            Use Default Settings
          </button>
          <button type="button" onClick={props.onSaveSettings}>
            Save Settings
          </button>
          <button type="button" onClick={props.onUseSavedSettings}>
            Use Saved Settings
          </button>
        </div>
      </OptionGroup>

      {!relationship && locator && (
        <OptionGroup legend="Person locator">
          <PersonList
            label="Person"
            value={located?.[0] ?? null}
            people={locator.people}
            placeholder="Find a person on the chart…"
            fullListLimit={LOCATOR_LIST_LIMIT}
            onChange={(id) => locator.onHighlight(id === null ? null : (locator.instances.get(id)?.[0] ?? null))}
          />
          {located && located[1].length > 1 && (
            <Choice
              label="Instances"
              value={located[1].indexOf(locator.highlight!) + 1}
              choices={located[1].map((_, index) => [index + 1, String(index + 1)] as const)}
              onChange={(instance) => locator.onHighlight(located[1][instance - 1] ?? null)}
            />
          )}
          <div className="chart-option-buttons">
            <button type="button" disabled={!located || located[0] === props.rootId} onClick={() => located && props.onRootChange(located[0])}>
              Make primary person
            </button>
            <button type="button" disabled={locator.highlight === null} onClick={() => locator.onHighlight(null)}>
              Clear
            </button>
          </div>
        </OptionGroup>
      )}
    </div>
  );
}

/** The kind's defaults, keeping the person the relationship is counted from. */
export function defaultsKeepingRelation(kind: ChartKindId, options: ChartOptions): ChartOptions {
  return { ...defaultChartOptions(kind), relationFrom: options.relationFrom };
}
