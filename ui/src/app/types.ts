// Records the frame itself reads. The full records belong to the screens that own them; the
// frame only needs the theme and the onboarding flag of the settings.
export interface Settings {
  theme: string;
  onboarded: boolean;
  [key: string]: unknown;
}

export interface ImportFontOptions {
  face: string;
  fileName: string;
  licenceAcknowledged: boolean;
  weight?: number;
  italic?: boolean;
}
