// The General page of the Options dialog: appearance, files and start-up,
// privacy, backups, and editing and display.
import { UPDATES_BUILT } from "../prefs/updateService";
import { THEMES } from "../theme/themes";
import { CheckOption, FolderOption, NumberOption, OptionGroupCard, OptionRow, SelectOption, useOptionsCopy } from "./optionControls";
import type { LaunchChoice, LaunchFlags } from "./workingCopy";

const WORKSPACES = [
  ["last", "Where I left off"],
  ["plan", "Plan"],
  ["people", "People"],
  ["places", "Places"],
  ["media", "Media"],
  ["sources", "Sources"],
  ["publish", "Publish"],
] as const;

const minutes = (values: number[]) => [[0, "— (off)"] as const, ...values.map((value) => [value, `${value} minutes`] as const)];
const changes = (values: number[]) => [[0, "— (off)"] as const, ...values.map((value) => [value, `${value} changes`] as const)];

export interface LaunchEditor {
  flags: LaunchFlags | null;
  tick: (choice: LaunchChoice, on: boolean) => void;
}

function LaunchCheck({ launch, choice, label }: { launch: LaunchEditor; choice: LaunchChoice; label: string }) {
  return (
    <label className="option-check">
      <input type="checkbox" checked={launch.flags?.[choice] ?? false} onChange={(event) => launch.tick(choice, event.target.checked)} />{" "}
      {label}
    </label>
  );
}

export function GeneralPage({ launch }: { launch: LaunchEditor }) {
  const copy = useOptionsCopy();
  const backupsOff = !copy["backup.auto"];
  return (
    <>
      <OptionGroupCard title="Appearance">
        <OptionRow label="Interface:" hint="Classic and Modern share your tree, editing tools and undo history.">
          <SelectOption name="general.interface" ariaLabel="Interface" choices={[["classic", "Classic"], ["modern", "Modern"]]} />
        </OptionRow>
        <OptionRow label="Theme:" hint="For both interfaces. System follows your computer's light or dark appearance.">
          <SelectOption name="general.theme" ariaLabel="Theme" choices={THEMES.map((theme) => [theme.id, theme.label] as const)} />
        </OptionRow>
        <OptionRow label="Modern spacing:" hint="Compact keeps more records visible; Comfortable gives controls more room.">
          <SelectOption name="general.interfaceDensity" ariaLabel="Modern spacing" choices={[["comfortable", "Comfortable"], ["compact", "Compact"]]} />
        </OptionRow>
      </OptionGroupCard>
      <OptionGroupCard title="Files and startup">
        <OptionRow
          label="Default Location for New Tree File:"
          hint="New trees, Save As and Open start here. Empty: Quorvel Trees in your home folder."
        >
          <FolderOption name="general.defaultTreeFolder" label="Default location for new tree file" placeholder="Documents/Quorvel" />
        </OptionRow>
        <OptionRow label="Default Workspace:">
          <SelectOption name="general.defaultWorkspace" ariaLabel="Default workspace" choices={WORKSPACES} />
        </OptionRow>
        {launch.flags && (
          <OptionRow
            label="When Quorvel Starts:"
            hint={
              UPDATES_BUILT
                ? "Checking for updates contacts the update server named in Help → Privacy. It is off unless you turn it on here or choose to check automatically when asked; Help → Check for Updates… checks at any time."
                : undefined
            }
          >
            <LaunchCheck launch={launch} choice="reopen_last_tree" label="Reopen the last tree" />
            {UPDATES_BUILT && <LaunchCheck launch={launch} choice="check_for_updates" label="Check for updates" />}
          </OptionRow>
        )}
      </OptionGroupCard>
      {launch.flags && (
        <OptionGroupCard title="Privacy">
          <OptionRow
            label="Help Improve Quorvel:"
            hint="Both are off unless you turn them on. Nothing from your trees is sent: no names, dates, places, notes or file names. Usage statistics count things like app starts, GEDCOM imports (with how many people and citations) and report exports. Crash reports describe what went wrong in Quorvel."
          >
            <LaunchCheck launch={launch} choice="share_usage_statistics" label="Share anonymous usage statistics" />
            <LaunchCheck launch={launch} choice="send_crash_reports" label="Send crash reports" />
          </OptionRow>
        </OptionGroupCard>
      )}
      <OptionGroupCard title="Backups">
        <OptionRow
          label="Backup Tree File:"
          hint="Automatic backups are Quorvel .qvlb files with names ending in _AutoBackup_<date-time>. Only those are removed when more than the kept number exist; existing files are never overwritten."
        >
          <CheckOption name="backup.auto" label="Automatically" />
          <div className="option-indent">
            <CheckOption name="backup.onClose" label="When the tree is closed or Quorvel quits" disabled={backupsOff} />
            <div>
              <SelectOption name="backup.intervalMinutes" label="Every" choices={minutes([10, 15, 30, 60, 120])} disabled={backupsOff} />{" "}
              while there are new changes
            </div>
            <SelectOption name="backup.afterEdits" label="After" choices={changes([10, 25, 50, 100])} disabled={backupsOff} />
            <NumberOption name="backup.keep" label="Keep the newest" after="automatic backups of each tree" disabled={backupsOff} />
            <CheckOption name="backup.includeMedia" label="Include copied media (larger, slower)" disabled={backupsOff} />
            <span className="option-inline">Backup folder:</span>
            <FolderOption name="backup.folder" label="Backup folder" placeholder="A backups folder next to each tree" disabled={backupsOff} />
          </div>
        </OptionRow>
      </OptionGroupCard>
      <OptionGroupCard title="Editing and display">
        <OptionRow
          label="When Entering Place Name:"
          hint="Checks the country against the built-in gazetteer and tidies the place when you leave the field. Off keeps the place as typed; it must still have the Locality, Region, Country form."
        >
          <CheckOption name="general.checkPlaceNames" label="Check place names" />
        </OptionRow>
        <OptionRow
          label="Upon Death of Either Spouse:"
          hint="When a death is entered, that person's Ongoing relationships become Deceased in the same change (one Undo). Divorced, Separated and other statuses are kept."
        >
          <CheckOption name="general.relationshipDeceased" label="Change relationship status to Deceased" />
        </OptionRow>
        <OptionRow label="Portrait:">
          <CheckOption name="general.cropPortrait" label="Crop to make picture fit the frame" />
        </OptionRow>
        <OptionRow label="Use Fastfields for:" hint="Suggest earlier entries while typing in these fields.">
          <CheckOption name="general.fastfields.name" label="Name" />
          <CheckOption name="general.fastfields.sourceTitles" label="Source titles" />
          <CheckOption name="general.fastfields.place" label="Place" />
          <CheckOption name="general.fastfields.description" label="Description" />
        </OptionRow>
        <OptionRow label="Display Data Linked to Fact:" hint="Show a fact's notes and media under its fields in the fact editor.">
          <CheckOption name="general.factLinked.media" label="Media" />
          <CheckOption name="general.factLinked.notes" label="Notes" />
        </OptionRow>
        <OptionRow label="Display Media:">
          <CheckOption name="general.mediaCaption" label="With caption instead of filename" />
        </OptionRow>
      </OptionGroupCard>
    </>
  );
}
