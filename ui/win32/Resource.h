#pragma once

// Resource identifiers shared by the resource script and the back end's code. The resource
// compiler reads this file too, so it holds nothing but #define lines.

#define IDI_KOLV2 1
#define IDC_HAND_POINTER 101

// Pictures, embedded as RCDATA and found by these numbers.
#define IDR_MODL_JPG 201
#define IDR_INFO_JPG 202
#define IDR_EX_PNG 203
#define IDR_INF_PNG 204
#define IDR_MP_PNG 205
#define IDR_SP_PNG 206
#define IDR_ACT_PNG 207
