// The frame with its navigation, on an onboarded data folder.
export const scenes = [
  {
    name: 'frame',
    async open(page) {
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor();
    },
  },
];
