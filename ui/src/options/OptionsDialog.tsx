// The Options dialog: a working copy of every preference and of the
// start-up flags, three pages that change only the copy, Restore Defaults
// for the page on show, and OK that stores what changed in one call.
import { launchPreferences, setLaunchPreferences } from "../api/commands";
import { useEffect, useState } from "react";
import { backendAvailable } from "../api/bridge";
import { errorText } from "../api/errorText";
import { Dialog } from "../kit/Dialog";
import { Icon } from "../kit/Icon";
import type { IconName } from "../kit/iconPaths";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { allPreferences, setPreferences } from "../prefs/store";
import { DatesPage } from "./DatesPage";
import { GeneralPage } from "./GeneralPage";
import { OptionsContext } from "./optionControls";
import { WarningsPage } from "./WarningsPage";
import "./options.css";
import {
  changedPreferences,
  copyPreferences,
  OPTIONS_PAGES,
  restoreDefaults,
  withLaunchFlag,
  type LaunchFlags,
  type OptionsPage,
} from "./workingCopy";

const PAGE_ICONS: Readonly<Record<OptionsPage, IconName>> = { general: "settings", dates: "calendar", warnings: "warning" };

export interface OptionsDialogProps {
  treeOpen: boolean;
  initialPage?: OptionsPage;
  /** Told with "Options saved" once OK has stored everything. */
  onSaved: (message: string) => void;
  onClose: () => void;
}

export function OptionsDialog({ treeOpen, initialPage = "general", onSaved, onClose }: OptionsDialogProps) {
  const modern = useIsModernInterface();
  const [page, setPage] = useState<OptionsPage>(initialPage);
  const [copy, setCopy] = useState(copyPreferences);
  const [launch, setLaunch] = useState<LaunchFlags | null>(null);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (!backendAvailable) return;
    let current = true;
    launchPreferences().then(
      (flags) => {
        if (current && flags && typeof flags === "object") setLaunch(flags as LaunchFlags);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, []);

  const save = async () => {
    setSaving(true);
    setFailure(null);
    try {
      const changes = changedPreferences(copy, allPreferences(), treeOpen);
      if (Object.keys(changes).length > 0) await setPreferences(changes);
      if (launch) await setLaunchPreferences({ preferences: launch });
      onSaved("Options saved");
      onClose();
    } catch (error) {
      setFailure(errorText(error));
      setSaving(false);
    }
  };

  const launchEditor = { flags: launch, tick: (choice: Parameters<typeof withLaunchFlag>[1], on: boolean) => setLaunch((flags) => flags && withLaunchFlag(flags, choice, on)) };

  return (
    <Dialog title="Options" size="wide" onClose={onClose}>
      <div className={modern ? "m-options" : "options"}>
        <div role="tablist" aria-label="Options pages" aria-orientation={modern ? "vertical" : "horizontal"} className="options-tabs">
          {OPTIONS_PAGES.map((entry) => (
            <button
              key={entry.id}
              type="button"
              role="tab"
              id={`options-tab-${entry.id}`}
              aria-selected={page === entry.id}
              aria-controls="options-page"
              onClick={() => setPage(entry.id)}
            >
              {!modern && <Icon name={PAGE_ICONS[entry.id]} />}
              <span className="options-tab__label">{entry.label}</span>
              {modern && <span className="options-tab__summary">{entry.summary}</span>}
            </button>
          ))}
        </div>
        <div role="tabpanel" id="options-page" aria-labelledby={`options-tab-${page}`} className="options-page">
          <OptionsContext.Provider value={{ copy, change: setCopy }}>
            {page === "general" && <GeneralPage launch={launchEditor} />}
            {page === "dates" && <DatesPage treeOpen={treeOpen} />}
            {page === "warnings" && <WarningsPage />}
          </OptionsContext.Provider>
        </div>
      </div>
      <ErrorBanner error={failure} onDismiss={() => setFailure(null)} />
      <div className="dialog-actions">
        {page !== "general" && (
          <button type="button" className="options-restore" onClick={() => setCopy((current) => restoreDefaults(current, page, treeOpen))}>
            Restore Defaults
          </button>
        )}
        <button type="button" disabled={saving} onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={saving} onClick={() => void save()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
