// The exercise page as a learner uses it: the sample exercise is laid out by
// exercise_page_fixture, turned into its page by vellumo_makeexercise, opened
// over file:// in Chromium, and its objects are dragged onto their places.
//
//   node exercise_page_test.mjs MODE [placement]
//
// MODE: "Français", "Anglais" or "Allemand" (the check in that language),
// "media" (the French check with a movable sound object) or "sans-verif" (the
// page without the check button), "lignes" (the text object on six short
// lines, each of which shows). With "placement" the sample exercise's
// places are drawn with the mouse in the placement window and validated there
// (placement_fixture) instead of written by the fixture. Screenshots land in
// test-output/browser/exercise/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { atRest, check as checkWith, dragCentreTo as dragWith, keepMessages, placeCentre as centreOf } from './exerciselearner.mjs';
import { launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const mode = process.argv[2];
const placed = process.argv[3] === 'placement';
const languages = ['Français', 'Anglais', 'Allemand'];
if (!languages.includes(mode) && !['media', 'sans-verif', 'lignes'].includes(mode)) {
    console.error('usage: node exercise_page_test.mjs Français|Anglais|Allemand|media|sans-verif|lignes');
    process.exit(2);
}
const screenshots = outputDir('browser/exercise');
const shotName = (mode === 'Français' ? 'francais' : mode.toLowerCase()) + (placed ? '-placement' : '');

// Places of the sample exercise in page pixels: left, right, top, bottom.
const places = [
    [50, 150, 50, 150],
    [300, 420, 200, 320],
    [500, 650, 40, 140],
];
// The place of the sound object (objet4) that the fixture adds with --media.
const soundPlace = [100, 400, 300, 390];

const expected = {
    Français: {
        button: '\u00a0\u00a0Vérifier\u00a0\u00a0',
        first: "Résultat : 25%       (Nombre d'essais : 1)\n3 objets ne sont pas correctement placés.",
        all: 'Résultat : 75%       (Nombre d\'essais : 1)\nParfait : tous les  objets sont correctement placés.',
        unplaced: "Un objet n'est pas correctement placé.",
    },
    Anglais: { button: '\u00a0\u00a0Check\u00a0\u00a0', moved: 1, text: 'Result : 50%       (Number of attempts : 1)\n2 objects are not placed correctly' },
    Allemand: { button: '\u00a0\u00a0Prüfen\u00a0\u00a0', moved: 2, text: 'Ergebnis : 75%       (Zahl der Versuche : 1)\nEin Dokument liegt noch nicht an der richtigen Stelle.' },
};

let work, browser, page, errors, dialogs;

before(async () => {
    work = tempFolder('vellumo-exercise-');
    const args = [work];
    if (mode === 'sans-verif') args.push('--check', 'Faux');
    else if (mode === 'media') args.push('--media');
    else if (mode === 'lignes') args.push('--short-lines');
    else args.push('--language', mode);
    const project = placed
        ? runDriver('placement_fixture', [work]).split('\n')[0]
        : runDriver('exercise_page_fixture', args);
    const pagePath = runDriver('vellumo_makeexercise', [project]);
    assert.ok(fs.existsSync(pagePath), pagePath);
    browser = await launchBrowser();
    ({ page, errors } = await openPage(browser.context, pagePath));
    dialogs = keepMessages(page);
});

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

const dragCentreTo = (id, target) => dragWith(page, id, target);
const placeCentre = (place) => centreOf(page, place);
const check = () => checkWith(page, dialogs);

test('the page loads with its scripts and objects', async () => {
    assert.deepEqual(errors, []);
    assert.equal(await page.evaluate(() => document.characterSet), 'windows-1252');
    assert.equal(await page.evaluate(() => typeof jQuery.fn.pep), 'function');
    assert.equal(await page.evaluate(() => Platform._version), '2.7.0');
    assert.equal(await page.evaluate(() => typeof Modernizr), 'undefined');
    const ids = await page.evaluate(() => [...document.querySelectorAll('#item .dpl')].map((e) => e.id).sort());
    const objects = mode === 'media' ? 5 : 4;
    assert.deepEqual(ids, [...Array(objects).keys()].map((i) => `objet${i}`));
    // The fixed text added through the placement window's text dialog.
    if (placed) assert.ok((await page.content()).includes('Placez les objets'));
    await page.screenshot({ path: path.join(screenshots, `${shotName}.png`) });
});

if (mode === 'Français') {
    test('the check counts the objects off their places, then none', async () => {
        assert.equal(await page.locator('input[name="verif"]').inputValue(), expected[mode].button);
        assert.equal(await check(), expected[mode].first);
        for (let i = 0; i < places.length; ++i) {
            await dragCentreTo(`objet${i}`, await placeCentre(places[i]));
            const [x, y] = await page.evaluate((id) => [RelPosX(id), RelPosY(id)], `#objet${i}`);
            const [left, right, top, bottom] = places[i];
            assert.ok(x >= left && x <= right && y >= top && y <= bottom, `objet${i} at ${x},${y}`);
        }
        assert.equal(await check(), expected[mode].all);
        await page.screenshot({ path: path.join(screenshots, `${shotName}-placed.png`) });
        // The object without a place belongs off the picture.
        const picture = await page.locator('#image').boundingBox();
        await dragCentreTo('objet3', { x: picture.x + 250, y: picture.y + 100 });
        const message = await check();
        assert.ok(message.endsWith('\n' + expected[mode].unplaced), message);
        assert.ok(message.includes("(Nombre d'essais : 1)"), message);
        assert.deepEqual(errors, []);
    });

    test('the fixed picture opens in the lightbox and Escape closes it', async () => {
        await page.locator('#objRef0 img').click();
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('shadowing')).display), 'block');
        assert.equal(await page.evaluate(() => document.querySelector('#boxcontent img').width), 700);
        await page.screenshot({ path: path.join(screenshots, `${shotName}-lightbox.png`) });
        await page.keyboard.press('Escape');
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('shadowing')).display), 'none');
    });

    test("the tooltip shows the object's name", async () => {
        await page.locator('#objet0').hover();
        await page.waitForFunction(() => {
            const tip = document.getElementById('WzTtDiV');
            return tip && tip.textContent.includes('l\u2019arbre');
        });
    });

    // A learner's quick drag leaves the pointer ahead of the object, here on
    // the frame of the text object (objet2): the text object jerked down from
    // its handle onto its own frame, and a picture dragged across onto that
    // frame. The release there still lets the object go, and the frames take
    // the pointer again afterwards.
    test("a quick drag released on a text object's frame lets the object go", async () => {
        for (const [id, steps] of [['objet2', 1], ['objet0', 2]]) {
            const frame = await page.locator('#objet2 iframe').boundingBox();
            const box = await page.locator(`#${id}`).boundingBox();
            const handle = page.locator(`#${id} > img`);
            const grab = (await handle.count()) ? await handle.first().boundingBox() : box;
            await page.mouse.move(grab.x + grab.width / 2, grab.y + grab.height / 2);
            await page.mouse.down();
            await page.mouse.move(frame.x + frame.width - 10, frame.y + frame.height / 2, { steps });
            await page.mouse.up();
            await atRest(page, id);
            const frames = await page.evaluate(() => [...document.querySelectorAll('iframe')].map((f) => getComputedStyle(f).pointerEvents));
            assert.deepEqual(frames, ['auto'], id);
        }
        await page.screenshot({ path: path.join(screenshots, `${shotName}-quick-drag.png`) });
        assert.deepEqual(errors, []);
    });
} else if (mode === 'media') {
    test("the sound object's player loads and its handle drags it onto its place", async () => {
        // The player wraps the page's own audio element and has read the sound.
        await page.waitForFunction(() => document.querySelector('#objet4 audio')?.readyState >= 1);
        const player = await page.evaluate(() => {
            const audio = document.querySelector('#objet4 audio');
            return {
                wrapped: !!audio.closest('.mejs-container'),
                controls: !!audio.closest('.mejs-container')?.querySelector('.mejs-playpause-button'),
                source: decodeURIComponent(audio.currentSrc.split('/').slice(-2).join('/')),
                seconds: Math.round(audio.duration),
            };
        });
        assert.deepEqual(player, { wrapped: true, controls: true, source: 'media/cloche.mp3', seconds: 1 });
        assert.equal(await check(), "Résultat : 20%       (Nombre d'essais : 1)\n4 objets ne sont pas correctement placés.");
        await dragCentreTo('objet4', await placeCentre(soundPlace));
        const [x, y] = await page.evaluate(() => [RelPosX('#objet4'), RelPosY('#objet4')]);
        const [left, right, top, bottom] = soundPlace;
        assert.ok(x >= left && x <= right && y >= top && y <= bottom, `objet4 at ${x},${y}`);
        const message = await check();
        assert.ok(message.endsWith('\n3 objets ne sont pas correctement placés.'), message);
        await page.screenshot({ path: path.join(screenshots, 'media-placed.png') });
        assert.deepEqual(errors, []);
    });
} else if (mode === 'lignes') {
    test("every line of a text object shows in its frame, without a scroll bar", async () => {
        const frames = page.frames().filter((f) => f.parentFrame());
        assert.equal(frames.length, 1);
        const frame = frames[0];
        await frame.waitForLoadState('load');
        const shown = await frame.evaluate(() => ({
            text: document.body.innerText.split('\n'),
            needed: document.documentElement.scrollHeight,
            height: document.documentElement.clientHeight,
        }));
        assert.deepEqual(shown.text, ['Haut', 'Nord', 'Est', 'Ouest', 'Sud', 'Bas']);
        assert.ok(shown.needed <= shown.height, `the text needs ${shown.needed} px, the frame has ${shown.height}`);
        const box = await page.locator('#objet2').boundingBox();
        await page.screenshot({ path: path.join(screenshots, 'lignes.png'), clip: { x: box.x - 20, y: box.y - 20, width: box.width + 40, height: box.height + 40 } });
        assert.deepEqual(errors, []);
    });
} else if (mode !== 'sans-verif') {
    test(`the check speaks ${mode}`, async () => {
        assert.equal(await page.locator('input[name="verif"]').inputValue(), expected[mode].button);
        for (let i = 0; i < expected[mode].moved; ++i) await dragCentreTo(`objet${i}`, await placeCentre(places[i]));
        assert.equal(await check(), expected[mode].text);
        assert.deepEqual(errors, []);
    });
} else {
    test('without the check there is no button and no check function', async () => {
        assert.equal(await page.locator('input[name="verif"]').count(), 0);
        assert.equal(await page.evaluate(() => typeof RelPosObj), 'undefined');
    });
}
